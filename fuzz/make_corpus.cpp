// Writes the seed corpus: one file per named case or sequence, in the fuzzer's input layout.
// Usage: tolix_make_corpus DIRECTORY
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "hostside/checks/call_sequence.h"
#include "hostside/checks/seed_cases.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIRECTORY\n", argv[0]);
        return 2;
    }
    const std::filesystem::path directory = argv[1];
    std::filesystem::create_directories(directory);
    for (const auto& seed : tolix::hostcheck::seed_cases()) {
        const auto bytes = tolix::hostcheck::encode_sequence(seed.sequence());
        std::ofstream out(directory / seed.name, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            std::fprintf(stderr, "cannot write %s\n", (directory / seed.name).c_str());
            return 1;
        }
    }
    return 0;
}
