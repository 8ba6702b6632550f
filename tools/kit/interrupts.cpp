#include "tools/kit/interrupts.h"

#include <array>
#include <atomic>
#include <csignal>

#include <unistd.h>

namespace tolix::kit {

namespace {

constexpr std::array<int, 3> guarded = {SIGINT, SIGTERM, SIGHUP};

// What a signal handler touches: lock-free atomics only, and unlink, signal and raise, which
// are async-signal-safe.
static_assert(std::atomic<int>::is_always_lock_free);
static_assert(std::atomic<const char*>::is_always_lock_free);

std::atomic<int> first_signal{0};
std::array<std::atomic<const char*>, 32> temporaries{};

struct sigaction saved[guarded.size()];

extern "C" void on_signal(int signal) {
    int none = 0;
    if (first_signal.compare_exchange_strong(none, signal)) {
        return;  // the run stops at its next check
    }
    for (std::atomic<const char*>& t : temporaries) {
        if (const char* path = t.load()) {
            unlink(path);
        }
    }
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

}  // namespace

InterruptGuard::InterruptGuard() {
    struct sigaction action {};
    action.sa_handler = on_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: a write blocked on a pipe returns, and the writer sees the flag
    for (std::size_t i = 0; i < guarded.size(); ++i) {
        sigaction(guarded[i], &action, &saved[i]);
    }
}

InterruptGuard::~InterruptGuard() {
    for (std::size_t i = 0; i < guarded.size(); ++i) {
        sigaction(guarded[i], &saved[i], nullptr);
    }
}

bool interrupted() { return first_signal.load() != 0; }

int interrupting_signal() { return first_signal.load(); }

int interrupted_exit_status() { return 128 + first_signal.load(); }

void register_temporary(const char* path) {
    for (std::atomic<const char*>& t : temporaries) {
        const char* empty = nullptr;
        if (t.compare_exchange_strong(empty, path)) {
            return;
        }
    }
}

void withdraw_temporary(const char* path) {
    for (std::atomic<const char*>& t : temporaries) {
        const char* held = path;
        if (t.compare_exchange_strong(held, nullptr)) {
            return;
        }
    }
}

}  // namespace tolix::kit
