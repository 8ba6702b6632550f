// A host that has loaded so many modules with initial-exec TLS that its static TLS block is
// used up, as a large optical design program may, and then loads the module with dlopen:
// the load must succeed, and the first trace of a thread that was running before it and of
// a thread started after it must give the plain reference's answer.
//
// Usage: tolix_static_tls_host MODULE FILLER WORK_DIRECTORY
// The filler is copied into the directory under new names, since dlopen loads a file once.
#include <dlfcn.h>

#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

#include <tolix/host_records.h>

#include "hostside/buffers/host_buffers.h"
#include "hostside/plain/plain_reference.h"

namespace {

using Entry = std::int32_t (*)(TolixRayData*, TolixSurfaceData*);

int failures = 0;

void fail(const std::string& what) {
    std::fprintf(stderr, "FAIL: %s\n", what.c_str());
    ++failures;
}

// Loads copies of the filler until the loader refuses one for want of static TLS.
int use_up_static_tls(const std::filesystem::path& filler, const std::filesystem::path& directory) {
    std::filesystem::create_directories(directory);
    for (int copies = 0; copies < 2000; ++copies) {
        const std::filesystem::path copy = directory / ("filler-" + std::to_string(copies) + ".so");
        std::filesystem::copy_file(filler, copy, std::filesystem::copy_options::overwrite_existing);
        if (dlopen(copy.c_str(), RTLD_NOW | RTLD_LOCAL) == nullptr) {
            const std::string error = dlerror();
            if (error.find("static TLS") == std::string::npos) {
                fail("loading a filler: " + error);
            }
            return copies;
        }
    }
    fail("2000 fillers loaded and the static TLS block still has room");
    return -1;
}

// A thread's first two calls: a ray that only the jittered retry can hit, so that the jitter
// of the thread's first call shows, then the worked example's trace through the default
// pyramid, each against the plain reference with a generator of its own from the fixed state.
void first_traces_match_the_plain_ones(Entry entry, const char* thread) {
    using tolix::optics::Vector3;
    const Vector3 rays[][2] = {{{0.0005, 0.001, 0.0}, {-1.0, 0.0, 0.1}}, {{1.0, 0.0, -5.0}, {0.0, 0.0, 1.0}}};
    tolix::jitter::Generator plain_generator;
    for (const auto& ray : rays) {
        tolix::testing::HostBuffers module = tolix::testing::host_with_ray(ray[0], ray[1]);
        module.set_request(TolixTrace);
        module.set_fail_code(9);
        tolix::testing::HostBuffers plain = module;
        const std::int32_t result = entry(module.ray_record(), module.surface_record());
        const std::int32_t want = tolix::plain::ray_request(plain.ray_record(), plain.surface_record(), plain_generator);
        if (result != want || module.ray != plain.ray) {
            fail(std::string(thread) + ": the trace from (" + std::to_string(ray[0].x) + ", " +
                 std::to_string(ray[0].y) + ", " + std::to_string(ray[0].z) + ") is not the plain reference's");
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s MODULE FILLER WORK_DIRECTORY\n", argv[0]);
        return 2;
    }
    bool go = false;
    Entry entry = nullptr;
    // A thread that runs before the module is loaded and makes its first call after.
    std::mutex m;
    std::condition_variable loaded;
    std::thread older([&] {
        std::unique_lock lock(m);
        loaded.wait(lock, [&] { return go; });
        if (entry != nullptr) {
            first_traces_match_the_plain_ones(entry, "a thread older than the module");
        }
    });
    const int copies = use_up_static_tls(argv[2], argv[3]);
    std::printf("static TLS used up after %d fillers of 8 bytes\n", copies);
    void* module = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
        fail(std::string("loading the module: ") + dlerror());
    } else {
        entry = reinterpret_cast<Entry>(dlsym(module, "UserDefinedSurface3"));
        if (entry == nullptr) {
            fail("no UserDefinedSurface3");
        }
    }
    {
        std::lock_guard lock(m);
        go = true;
    }
    loaded.notify_one();
    older.join();
    if (entry != nullptr) {
        std::thread([&] { first_traces_match_the_plain_ones(entry, "a thread started after the load"); }).join();
        first_traces_match_the_plain_ones(entry, "the thread that loaded it");
    }
    std::printf("%s\n", failures == 0 ? "the module loaded and traced on every thread" : "FAILED");
    return failures == 0 ? 0 : 1;
}
