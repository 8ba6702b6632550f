/*
 * Carries a set of answers to a text file and back, and compares one build's answers with those
 * read from it. Doubles and record bytes travel as hexadecimal bit patterns, so nothing is rounded
 * on the way. compare_with_native first recomputes the case's sines and cosines; whether they
 * match the stored ones decides if compare_record treats differing doubles as failures or only
 * measures them. Writing and comparing both find a case by its position in conformance_cases(), so
 * the order of that table is part of the format.
 */
#include "hostside/conformance/answer_comparison.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>

#include "hostside/plain/plain_reference.h"
#include "hostside/records/record_bytes.h"

namespace tolix::conformance {

namespace {

// Written as the first line and required back exactly, so changing it makes existing answer files
// unreadable.
constexpr const char* file_header = "tolix-conformance-answers 1";

// The inverse of to_hex, accepting only its lower-case digits. On failure, bytes may hold the part
// decoded so far.
bool from_hex(const std::string& text, std::vector<unsigned char>& bytes) {
    if (text.size() % 2 != 0) {
        return false;
    }
    auto nibble = [](char ch) -> int {
        if (ch >= '0' && ch <= '9') return ch - '0';
        if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
        return -1;
    };
    bytes.clear();
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const int hi = nibble(text[i]);
        const int lo = nibble(text[i + 1]);
        if (hi < 0 || lo < 0) {
            return false;
        }
        // The first digit is the high half: "3f" gives 16 * 3 + 15 = 63.
        bytes.push_back(static_cast<unsigned char>(16 * hi + lo));
    }
    return true;
}

// Offsets in each record that hold doubles: the sixteen RayData fields before the unused
// span, and every param and extra entry of SurfaceData.
bool ray_double_at(std::size_t offset) {
    return offset < offsetof(RayData, unused_128);
}
// True for every offset from param on, not just where an entry starts. compare_record gets there
// byte by byte and then moves in steps of 8, which keeps it on the starts.
bool surface_double_at(std::size_t offset) {
    return offset >= offsetof(SurfaceData, param);
}

double double_at(const std::vector<unsigned char>& record, std::size_t offset) {
    return record_bytes::get_field<double>(record, offset);
}

// Compares one record: double slots by ulp distance where the trig allows it, every other
// byte exactly.
void compare_record(const char* record, const std::vector<unsigned char>& got,
                    const std::vector<unsigned char>& want, bool (*double_at_offset)(std::size_t),
                    bool doubles_may_differ, Comparison& out) {
    // The loop indexes both records by the length of one, so unequal sizes must end the comparison
    // here.
    if (got.size() != want.size()) {
        out.failures.push_back(std::string(record) + ": sizes differ");
        return;
    }
    for (std::size_t i = 0; i < got.size();) {
        // A tail shorter than 8 bytes can't be read as a double and is compared byte by byte.
        if (double_at_offset(i) && i + 8 <= got.size()) {
            // Testing the bytes first lets identical NaNs match, and still tells 0.0 from -0.0.
            if (std::memcmp(got.data() + i, want.data() + i, 8) != 0) {
                const double a = double_at(got, i);
                const double b = double_at(want, i);
                if (doubles_may_differ) {
                    // Keeps only the largest distance and sets no limit: doubles 3 and 5 ulps
                    // apart leave answer_ulps at 5 and add no failure.
                    out.answer_ulps = std::max(out.answer_ulps, ulp_distance(a, b));
                } else {
                    std::ostringstream msg;
                    // 17 significant digits are enough to print two different finite doubles
                    // differently.
                    msg.precision(17);
                    msg << record << " double at offset " << i << ": " << a << " here, " << b << " native ("
                        << ulp_distance(a, b) << " ulps)";
                    out.failures.push_back(msg.str());
                }
            }
            i += 8;
        } else {
            if (got[i] != want[i]) {
                out.failures.push_back(std::string(record) + " byte at offset " + std::to_string(i) +
                                       " differs from the native answer");
            }
            ++i;
        }
    }
}

}  // namespace

std::string to_hex(const std::vector<unsigned char>& bytes) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(2 * bytes.size());
    for (unsigned char b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

TrigValues trig_values(const ConformanceCase& c) {
    TrigValues v{};
    for (std::size_t k = 0; k < 4; ++k) {
        const double t = plain::effective_tilt(c.angles.base_angle[k], c.angles.base_offset[k]);
        const double d = plain::deg_to_rad(c.angles.cross_tilt[k]);
        // Four values for each k, in the order the file stores them: sine and cosine of the tilt,
        // then of the cross tilt. The cosine of the cross tilt for k = 2 is at 4 * 2 + 3 = 11.
        v[4 * k + 0] = std::sin(t);
        v[4 * k + 1] = std::cos(t);
        v[4 * k + 2] = std::sin(d);
        v[4 * k + 3] = std::cos(d);
    }
    return v;
}

std::uint64_t ulp_distance(double a, double b) {
    const std::uint64_t ua = std::bit_cast<std::uint64_t>(a);
    const std::uint64_t ub = std::bit_cast<std::uint64_t>(b);
    // Comes before the NaN test, so a NaN is at distance 0 from one with the same bits.
    if (ua == ub) {
        return 0;
    }
    if (std::isnan(a) || std::isnan(b)) {
        return std::numeric_limits<std::uint64_t>::max();
    }
    // Sign and magnitude to a line on which neighbouring doubles are neighbouring integers.
    auto ordered = [](std::uint64_t u) -> std::uint64_t {
        // -0 sits just below +0: bits that differ are never 0 ulps apart.
        return (u >> 63) != 0 ? (std::uint64_t{1} << 63) - 1 - (u & ~(std::uint64_t{1} << 63))
                              : (std::uint64_t{1} << 63) + u;
    };
    // +0 maps to 2^63 and -0 to 2^63 - 1. The smallest positive double lies at 2^63 + 1 and its
    // negative at 2^63 - 2, so those two are 3 apart.
    const std::uint64_t oa = ordered(ua);
    const std::uint64_t ob = ordered(ub);
    // The smaller is taken from the larger because an unsigned difference would otherwise wrap.
    return oa > ob ? oa - ob : ob - oa;
}

void write_answer_file(std::ostream& out, const std::vector<Answer>& answers, double nanoseconds_per_trace) {
    const auto cases = conformance_cases();
    out << file_header << '\n' << "nanoseconds_per_trace " << nanoseconds_per_trace << '\n';
    // Answer i belongs to case i; the shorter of the two lists sets how many lines are written.
    for (std::size_t i = 0; i < answers.size() && i < cases.size(); ++i) {
        out << "case " << cases[i].name << ' ' << answers[i].result;
        for (double t : trig_values(cases[i])) {
            // Hexadecimal is switched off again after each value, so that the next case's result
            // is written in decimal.
            out << ' ' << std::hex << std::bit_cast<std::uint64_t>(t) << std::dec;
        }
        out << ' ' << to_hex(answers[i].ray) << ' ' << to_hex(answers[i].surface) << '\n';
    }
}

std::optional<AnswerFile> read_answer_file(const std::string& path, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = "cannot open the native answers " + path;
        return std::nullopt;
    }
    std::string line;
    if (!std::getline(in, line) || line != file_header) {
        error = path + " is not a file of conformance answers";
        return std::nullopt;
    }
    AnswerFile file;
    std::string word;
    // Reads across line ends, leaving the stream just before the first case.
    if (!(in >> word >> file.nanoseconds_per_trace) || word != "nanoseconds_per_trace") {
        error = path + ": no nanoseconds_per_trace line";
        return std::nullopt;
    }
    while (in >> word) {
        CaseRecord record;
        std::string ray;
        std::string surface;
        // Names are read up to white space, so a case name must be a single word.
        bool ok = word == "case" && static_cast<bool>(in >> record.name >> record.answer.result);
        for (double& t : record.trig) {
            std::uint64_t u = 0;
            // Once ok is false nothing more is read for this case, and u stays 0. Returning to
            // decimal matters for the result of the next case.
            ok = ok && static_cast<bool>(in >> std::hex >> u >> std::dec);
            t = std::bit_cast<double>(u);
        }
        ok = ok && static_cast<bool>(in >> ray >> surface) && from_hex(ray, record.answer.ray) &&
             from_hex(surface, record.answer.surface);
        if (!ok) {
            // The number counts the complete cases before the bad one: an error in the third says
            // "after 2 cases". One bad case rejects the whole file.
            error = path + ": malformed case after " + std::to_string(file.cases.size()) + " cases";
            return std::nullopt;
        }
        file.cases.push_back(std::move(record));
    }
    return file;
}

Comparison compare_with_native(std::size_t index, const Answer& got, const CaseRecord& native) {
    // The index is not checked, so it must be below the number of cases.
    const ConformanceCase& c = conformance_cases()[index];
    Comparison out;
    // Catches a file written from a table in another order; comparing two different cases would
    // only add misleading failures.
    if (native.name != c.name) {
        out.failures.push_back("the native answers hold case " + native.name + " here");
        return out;
    }
    const TrigValues here = trig_values(c);
    for (std::size_t i = 0; i < here.size(); ++i) {
        const std::uint64_t d = ulp_distance(here[i], native.trig[i]);
        if (d != 0) {
            // Has to be settled before the records are compared, since it decides how their
            // doubles are judged.
            out.trig_differs = true;
            out.trig_ulps = std::max(out.trig_ulps, d);
        }
    }
    // The result must match exactly even when the sines or cosines differ.
    if (got.result != native.answer.result) {
        out.failures.push_back("result " + std::to_string(got.result) + " here, " +
                               std::to_string(native.answer.result) + " native");
    }
    compare_record("RayData", got.ray, native.answer.ray, ray_double_at, out.trig_differs, out);
    compare_record("SurfaceData", got.surface, native.answer.surface, surface_double_at, out.trig_differs, out);
    return out;
}

}  // namespace tolix::conformance
