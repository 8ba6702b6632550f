/*
 * Turns a case into a flat byte string and back, whatever the byte order of the machine. Writer
 * appends fields and Reader consumes them from the front, and the bytes carry no tags or lengths,
 * so encode_case and decode_case must name the same fields in the same order. Only decoding
 * reduces values to their ranges, so a round trip returns the same case only if its counts were in
 * range already.
 */
#include "hostside/checks/surface_case.h"

#include <cstring>

namespace tolix::hostcheck {

namespace {

class Writer {
public:
    void byte(std::uint8_t v) { bytes_.push_back(v); }
    void int32(std::int32_t v) { little_endian(static_cast<std::uint32_t>(v), 4); }
    // Goes through the bit pattern, so a NaN's payload and the sign of a zero survive encoding.
    void float64(double v) {
        std::uint64_t b;
        std::memcpy(&b, &v, sizeof b);
        little_endian(b, 8);
    }
    std::vector<unsigned char> take() { return std::move(bytes_); }

private:
    void little_endian(std::uint64_t v, int n) {
        for (int i = 0; i < n; ++i) {
            bytes_.push_back(static_cast<unsigned char>(v >> (8 * i)));
        }
    }
    std::vector<unsigned char> bytes_;
};

class Reader {
public:
    Reader(const unsigned char* data, std::size_t size) : data_(data), size_(size) {}
    std::uint8_t byte() { return static_cast<std::uint8_t>(little_endian(1)); }
    std::int32_t int32() { return static_cast<std::int32_t>(static_cast<std::uint32_t>(little_endian(4))); }
    double float64() {
        const std::uint64_t b = little_endian(8);
        double v;
        std::memcpy(&v, &b, sizeof v);
        return v;
    }

private:
    // The position advances even past the end, where each byte reads as zero without touching
    // data_, so a null pointer with size 0 works. Bytes are widened to 64 bits before the shift,
    // which reaches 56 for a double.
    std::uint64_t little_endian(int n) {
        std::uint64_t v = 0;
        for (int i = 0; i < n; ++i, ++at_) {
            const std::uint64_t b = at_ < size_ ? data_[at_] : 0;
            v |= b << (8 * i);
        }
        return v;
    }
    const unsigned char* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

}  // namespace

std::vector<unsigned char> encode_case(const SurfaceCase& c) {
    Writer w;
    w.byte(c.warm_up_calls);
    w.byte(c.misalignment);
    w.byte(c.fill);
    for (std::int32_t v : {c.request, c.item_index, c.fail_code, c.param_last, c.extra_last}) {
        w.int32(v);
    }
    w.float64(c.index_before);
    w.float64(c.index_after);
    for (double v : c.position) w.float64(v);
    for (double v : c.direction) w.float64(v);
    for (double v : c.base_angle) w.float64(v);
    for (double v : c.extra_angle) w.float64(v);
    return w.take();
}

SurfaceCase decode_case(const unsigned char* data, std::size_t size) {
    Reader r(data, size);
    SurfaceCase c;
    // The masks keep the low bits: 18 warm-up calls become 2, and a misalignment of 9 becomes 1.
    c.warm_up_calls = r.byte() & 15;
    c.misalignment = r.byte() & 7;
    c.fill = r.byte();
    c.request = r.int32();
    c.item_index = r.int32();
    c.fail_code = r.int32();
    c.param_last = r.int32();
    c.extra_last = r.int32();
    // 64 becomes 0 and 100 becomes 36; negative values pass through unchanged.
    if (c.extra_last > max_extra_last) {
        c.extra_last %= max_extra_last + 1;
    }
    c.index_before = r.float64();
    c.index_after = r.float64();
    for (double& v : c.position) v = r.float64();
    for (double& v : c.direction) v = r.float64();
    for (double& v : c.base_angle) v = r.float64();
    for (double& v : c.extra_angle) v = r.float64();
    return c;
}

}  // namespace tolix::hostcheck
