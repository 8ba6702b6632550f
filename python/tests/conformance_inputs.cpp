// Writes the shared table of host calls as a host fills the two records before each call,
// one line a case: "case NAME RAY SURFACE", the records' bytes in hex. The package's tests
// put every case through the package and, with ctypes, through libtolix.so.
//
// Usage: tolix_conformance_inputs FILE
#include <cstdio>
#include <fstream>

#include "hostside/conformance/answer_comparison.h"
#include "hostside/conformance/conformance_cases.h"
#include "hostside/conformance/conformance_check.h"

int main(int argc, char** argv) {
    using namespace tolix::conformance;
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
        return 2;
    }
    std::ofstream out(argv[1]);
    out << "tolix-conformance-inputs 1\n";
    for (const ConformanceCase& c : conformance_cases()) {
        const tolix::testing::HostBuffers host = host_buffers_for(c);
        out << "case " << c.name << ' ' << to_hex(host.ray) << ' ' << to_hex(host.surface) << '\n';
    }
    out.close();
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
