// Ctrl-C (SIGINT), SIGTERM and SIGHUP for a command-line tool. While an InterruptGuard
// stands, the first of them only raises a flag, which the run's progress reads: the run stops
// at its next check, the tool removes its temporary files and leaves every output as it was.
// A second one ends the program at once, by that signal, after removing the temporary files
// the output writers registered (nothing else is removed).
#pragma once

namespace tolix::kit {

class InterruptGuard {
public:
    InterruptGuard();   // installs the handlers
    ~InterruptGuard();  // puts back the ones it found
    InterruptGuard(const InterruptGuard&) = delete;
    InterruptGuard& operator=(const InterruptGuard&) = delete;
};

// Whether a signal came while a guard stood, and which (0 for none).
bool interrupted();
int interrupting_signal();

// The exit status of a program stopped by that signal, as a shell reports it: 128 + signal
// (130 after Ctrl-C).
int interrupted_exit_status();

// The temporary files a second signal removes. The path must stay valid (and unchanged) until
// it is withdrawn; at most 32 at a time are held, and a path beyond them is not registered.
void register_temporary(const char* path);
void withdraw_temporary(const char* path);

}  // namespace tolix::kit
