// A host's side of the records: one field put into, or got from, a record held as bytes, at
// its byte offset. The tests, the checks of hostside/checks/, the Windows test host and the
// preview fill and read records with these alone.
//
// A field that would reach past the end of the record is an error (std::out_of_range), so
// a short record in a test is a failed test, not a write into the heap.
#pragma once

#include <cstddef>
#include <cstring>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

namespace tolix::record_bytes {

using Record = std::vector<unsigned char>;

inline void check_span(const Record& record, std::size_t offset, std::size_t size) {
    if (offset > record.size() || size > record.size() - offset) {
        throw std::out_of_range("a field of " + std::to_string(size) + " bytes at offset " + std::to_string(offset) +
                                " lies outside a record of " + std::to_string(record.size()) + " bytes");
    }
}

template <class T>
void put_field(Record& record, std::size_t offset, T value) {
    static_assert(std::is_trivially_copyable_v<T>);
    check_span(record, offset, sizeof value);
    std::memcpy(record.data() + offset, &value, sizeof value);
}

template <class T>
T get_field(const Record& record, std::size_t offset) {
    static_assert(std::is_trivially_copyable_v<T>);
    check_span(record, offset, sizeof(T));
    T value;
    std::memcpy(&value, record.data() + offset, sizeof value);
    return value;
}

}  // namespace tolix::record_bytes
