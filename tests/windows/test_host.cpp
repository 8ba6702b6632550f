// A Windows host of our own, run under a real loader: it loads the DLL, finds the entry by
// its exact exported name, calls it as a host does, and runs the shared table of cases
// against the native module's answers, on fresh threads, on a thread older than the DLL,
// with the stack misaligned (32-bit), in every floating-point state a host may call in, and
// again after unloading and reloading the DLL.
//
// Usage: tolix-test-host-winNN DLL EXPORT_NAME NATIVE_ANSWERS
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <tolix/host_records.h>

#include "hostside/conformance/answer_comparison.h"
#include "hostside/conformance/conformance_check.h"
#include "hostside/conformance/host_fp_state.h"
#include "hostside/conformance/trace_timing.h"

namespace {

using namespace tolix::conformance;

#if defined(__i386__)
using Entry = std::int32_t(__stdcall*)(TolixRayData*, TolixSurfaceData*);
extern "C" std::int32_t tolix_call_probe(Entry entry, TolixRayData* ray, TolixSurfaceData* surface, std::uint32_t misalign,
                                         std::int32_t* sp_change);
#else
using Entry = std::int32_t (*)(TolixRayData*, TolixSurfaceData*);
#endif

int failures = 0;

// A thread's start routine: runs the std::function it is given.
DWORD WINAPI run_job(void* job) {
    (*static_cast<const std::function<void()>*>(job))();
    return 0;
}

// A trap in the module (an exception the host unmasked, say) ends the run with a failure,
// whatever the loader would make of it.
LONG WINAPI report_unhandled_exception(EXCEPTION_POINTERS* exception) {
    std::fprintf(stderr, "FAIL: unhandled exception 0x%08lX at %p\n",
                 static_cast<unsigned long>(exception->ExceptionRecord->ExceptionCode),
                 exception->ExceptionRecord->ExceptionAddress);
    std::fflush(stderr);
    TerminateProcess(GetCurrentProcess(), 3);
    return EXCEPTION_EXECUTE_HANDLER;
}

void fail(const std::string& message) {
    if (failures < 60) {
        std::fprintf(stderr, "FAIL: %s\n", message.c_str());
    }
    ++failures;
}

// Runs `job` on a new thread and waits for it.
void on_new_thread(const std::function<void()>& job) {
    HANDLE thread = CreateThread(nullptr, 0, run_job, const_cast<std::function<void()>*>(&job), 0, nullptr);
    if (thread == nullptr) {
        fail("CreateThread failed");
        return;
    }
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
}

// The table through the entry, on the calling thread; every call's stack check included.
std::vector<Answer> run_table(Entry entry, std::uint32_t misalign, const char* label) {
#if defined(__i386__)
    std::set<std::int32_t> sp_changes;
    auto call = [&](TolixRayData* ray, TolixSurfaceData* surface) {
        std::int32_t sp_change = 0;
        const std::int32_t result = tolix_call_probe(entry, ray, surface, misalign, &sp_change);
        sp_changes.insert(sp_change);
        return result;
    };
    std::vector<Answer> answers = run_cases(call);
    for (std::int32_t change : sp_changes) {
        if (change != 0) {
            fail(std::string(label) + ": the stack pointer moved by " + std::to_string(change) +
                 " bytes over a call: the entry must remove its 8 bytes of arguments (__stdcall)");
        }
    }
    return answers;
#else
    (void)misalign;
    (void)label;
    return run_cases(entry);
#endif
}

// The cases whose sin or cos differ from the native runtime's: the largest ulp distances
// among those values and among the answer's doubles, over every run.
struct TrigDifference {
    std::uint64_t trig_ulps = 0;
    std::uint64_t answer_ulps = 0;
};
using Summary = std::map<std::string, TrigDifference>;

// Checks every answer by the rules and against the native module's, bit for bit.
void check_run(const char* label, const std::vector<Answer>& answers, const AnswerFile& native, Summary& summary) {
    const auto cases = conformance_cases();
    if (answers.size() != cases.size() || native.cases.size() != cases.size()) {
        fail(std::string(label) + ": " + std::to_string(answers.size()) + " answers here, " +
             std::to_string(native.cases.size()) + " native, " + std::to_string(cases.size()) + " cases");
        return;
    }
    const int failures_before = failures;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const std::string where = std::string(label) + ", case " + cases[i].name + ": ";
        for (const std::string& message : check_answer(i, answers[i])) {
            fail(where + message);
        }
        const Comparison c = compare_with_native(i, answers[i], native.cases[i]);
        for (const std::string& message : c.failures) {
            fail(where + message);
        }
        if (c.trig_differs) {
            TrigDifference& d = summary[cases[i].name];
            d.trig_ulps = std::max(d.trig_ulps, c.trig_ulps);
            d.answer_ulps = std::max(d.answer_ulps, c.answer_ulps);
        }
    }
    std::printf("%-44s %zu cases, %s\n", label, cases.size(), failures == failures_before ? "as native" : "FAILED");
}

// The table on a new thread in each floating-point state a host may call in, set right
// before every call: the native module's answers, byte for byte those of the thread's own
// state, and the state the host set still there after every call.
void check_fp_states(Entry entry, const std::vector<Answer>& own_state_answers, const AnswerFile& native,
                     Summary& summary) {
    for (const HostFpSetting& setting : host_fp_settings()) {
        const std::string label = std::string("new thread, ") + setting.name;
        FpState wanted;
        StateRun run;
        on_new_thread([&] {
            wanted = fp_state_for(setting, read_fp_state());
            run = run_cases_in_state(entry, wanted);
        });
        check_run(label.c_str(), run.answers, native, summary);
        if (run.set != wanted) {
            fail(label + ": the state was not set: " + describe(run.set) + ", wanted " + describe(wanted));
        }
        const std::vector<std::string> differences = exact_differences(run.answers, own_state_answers);
        for (const std::string& difference : differences) {
            fail(label + ", not as in the thread's own state: " + difference);
        }
        for (const StateChange& change : run.changes) {
            fail(label + ", case " + conformance_cases()[change.index].name + ": called in " +
                 describe(change.before) + ", left " + describe(change.after));
        }
        std::printf("%-44s %zu answers unlike the thread's own state's, %zu calls left another state\n", "",
                    differences.size(), run.changes.size());
    }
}

std::string ulps_text(std::uint64_t ulps) {
    return ulps == std::numeric_limits<std::uint64_t>::max() ? "NaN apart" : std::to_string(ulps);
}

std::string file_name_of(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

void check_version_resource(const std::string& dll) {
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeA(dll.c_str(), &ignored);
    std::vector<char> data(size);
    if (size == 0 || !GetFileVersionInfoA(dll.c_str(), 0, size, data.data())) {
        fail("the DLL has no version resource");
        return;
    }
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    if (!VerQueryValueA(data.data(), "\\", reinterpret_cast<void**>(&fixed), &length) ||
        fixed->dwFileVersionMS != ((TOLIX_VERSION_MAJOR << 16) | TOLIX_VERSION_MINOR) ||
        fixed->dwFileVersionLS != (TOLIX_VERSION_PATCH << 16)) {
        fail("the file version is not the project's, " TOLIX_VERSION ".0");
    }
    const std::pair<const char*, std::string> strings[] = {{"ProductName", "tolix"},
                                                           {"FileVersion", TOLIX_VERSION},
                                                           {"ProductVersion", TOLIX_VERSION},
                                                           {"OriginalFilename", file_name_of(dll)}};
    for (const auto& [key, want] : strings) {
        char* value = nullptr;
        const std::string query = std::string("\\StringFileInfo\\040904B0\\") + key;
        if (!VerQueryValueA(data.data(), query.c_str(), reinterpret_cast<void**>(&value), &length) ||
            want != value) {
            fail(std::string("version resource ") + key + " is \"" + (value ? value : "") + "\", expected \"" +
                 want + "\"");
        }
    }
}

// The entry by its exact name; no other spelling of it may be exported.
Entry find_entry(HMODULE module, const std::string& name) {
    const char* spellings[] = {"UserDefinedSurface3", "_UserDefinedSurface3@8", "UserDefinedSurface3@8",
                               "_UserDefinedSurface3"};
    for (const char* other : spellings) {
        if (name != other && GetProcAddress(module, other) != nullptr) {
            fail(std::string("the DLL also exports ") + other);
        }
    }
    FARPROC proc = GetProcAddress(module, name.c_str());
    if (proc == nullptr) {
        fail("GetProcAddress finds no " + name);
        return nullptr;
    }
    return reinterpret_cast<Entry>(reinterpret_cast<void*>(proc));
}

#if defined(__i386__)
extern "C" std::int32_t __stdcall stdcall_twin(TolixRayData*, TolixSurfaceData*) {
    return 1;
}
extern "C" std::int32_t __cdecl cdecl_twin(TolixRayData*, TolixSurfaceData*) {
    return 2;
}

// The stack check itself must see a cdecl slip, and must not see one where there is none.
void check_probe() {
    TolixRayData ray{};
    TolixSurfaceData surface{};
    for (std::uint32_t misalign : {0u, 4u, 8u, 12u}) {
        std::int32_t stdcall_change = 1;
        std::int32_t cdecl_change = 1;
        const std::int32_t a = tolix_call_probe(stdcall_twin, &ray, &surface, misalign, &stdcall_change);
        const std::int32_t b =
            tolix_call_probe(reinterpret_cast<Entry>(reinterpret_cast<void*>(cdecl_twin)), &ray, &surface, misalign,
                             &cdecl_change);
        if (a != 1 || b != 2 || stdcall_change != 0 || cdecl_change != -8) {
            fail("the stack probe misreads its own stdcall and cdecl functions");
        }
    }
}
#endif

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s DLL EXPORT_NAME NATIVE_ANSWERS\n", argv[0]);
        return 2;
    }
    SetUnhandledExceptionFilter(report_unhandled_exception);
    const std::string dll = argv[1];
    const std::string export_name = argv[2];
    std::string error;
    const std::optional<AnswerFile> native = read_answer_file(argv[3], error);
    if (!native) {
        std::fprintf(stderr, "FAIL: %s (run the native build's conformance_answers test first)\n", error.c_str());
        return 1;
    }
#if defined(__i386__)
    check_probe();
#endif
    Summary summary;

    // A host thread that exists before the DLL is loaded: the loader must give it a fresh
    // generator too.
    HANDLE go = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    Entry entry = nullptr;
    std::vector<Answer> early_answers;
    std::function<void()> early_job = [&] {
        WaitForSingleObject(go, INFINITE);
        early_answers = run_table(entry, 0, "thread older than the DLL");
    };
    HANDLE early = CreateThread(nullptr, 0, run_job, &early_job, 0, nullptr);

    HMODULE module = LoadLibraryA(dll.c_str());
    if (module == nullptr) {
        std::fprintf(stderr, "FAIL: LoadLibrary(%s) failed with error %lu\n", dll.c_str(), GetLastError());
        return 1;  // the waiting thread ends with the process
    }
    entry = find_entry(module, export_name);
    check_version_resource(dll);
    if (entry == nullptr) {
        return 1;
    }

    std::vector<Answer> answers;
    on_new_thread([&] { answers = run_table(entry, 0, "new thread"); });
    check_run("new thread", answers, *native, summary);
    check_fp_states(entry, answers, *native, summary);
#if defined(__i386__)
    for (std::uint32_t misalign : {4u, 8u, 12u}) {
        const std::string label = "new thread, stack misaligned by " + std::to_string(misalign);
        on_new_thread([&] { answers = run_table(entry, misalign, label.c_str()); });
        check_run(label.c_str(), answers, *native, summary);
    }
#else
    std::printf("(x64 has one calling convention and a 16-byte aligned stack: no stdcall or misaligned runs)\n");
#endif
    SetEvent(go);
    WaitForSingleObject(early, INFINITE);
    CloseHandle(early);
    check_run("thread older than the DLL", early_answers, *native, summary);

    // Four threads at once, each with its own generator.
    std::vector<std::vector<Answer>> together(4);
    std::vector<std::function<void()>> jobs;
    for (std::size_t t = 0; t < together.size(); ++t) {
        jobs.emplace_back([&, t] { together[t] = run_table(entry, 0, "four threads at once"); });
    }
    std::vector<HANDLE> threads;
    for (auto& job : jobs) {
        threads.push_back(CreateThread(nullptr, 0, run_job, &job, 0, nullptr));
    }
    WaitForMultipleObjects(static_cast<DWORD>(threads.size()), threads.data(), TRUE, INFINITE);
    for (std::size_t t = 0; t < threads.size(); ++t) {
        CloseHandle(threads[t]);
        check_run(("four threads at once, thread " + std::to_string(t + 1)).c_str(), together[t], *native, summary);
    }

    answers = run_table(entry, 0, "main thread");
    check_run("main thread", answers, *native, summary);
    const double ns = nanoseconds_per_trace(entry);

    // Unload, check it is gone, and load again: the main thread starts afresh.
    if (!FreeLibrary(module)) {
        fail("FreeLibrary failed");
    }
    if (GetModuleHandleA(dll.c_str()) != nullptr) {
        fail("the DLL is still loaded after FreeLibrary");
    }
    module = LoadLibraryA(dll.c_str());
    if (module == nullptr) {
        fail("the second LoadLibrary failed");
    } else {
        entry = find_entry(module, export_name);
        if (entry != nullptr) {
            answers = run_table(entry, 0, "main thread after reloading");
            check_run("main thread after reloading", answers, *native, summary);
        }
        if (!FreeLibrary(module)) {
            fail("the second FreeLibrary failed");
        }
    }

    if (summary.empty()) {
        std::printf("sin and cos: bit for bit as the native C runtime's in every case\n");
    } else {
        std::printf("sin and cos: differ from the native C runtime's in %zu of %zu cases; only their doubles may "
                    "differ, by at most (ulps):\n",
                    summary.size(), conformance_cases().size());
        for (const auto& [name, d] : summary) {
            std::printf("sin and cos:   %-28s sin/cos %-20s answer %s\n", name.c_str(), ulps_text(d.trig_ulps).c_str(),
                        ulps_text(d.answer_ulps).c_str());
        }
    }
    std::printf("Trace: %.1f ns per call (%s under this loader); native module: %.1f ns per call\n", ns,
                file_name_of(dll).c_str(), native->nanoseconds_per_trace);
    std::printf("%s\n", failures == 0 ? "all checks passed" : "FAILED");
    return failures == 0 ? 0 : 1;
}
