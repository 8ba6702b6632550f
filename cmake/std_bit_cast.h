// std::bit_cast for the C++ library of older emscripten releases (Debian 12's 3.1.6), which
// lacks it although its compiler has the builtin; a no-op where the library has it.
#pragma once

#include <version>

#if defined(__cplusplus) && !defined(__cpp_lib_bit_cast)
namespace std {
template <class To, class From>
constexpr To bit_cast(const From& from) noexcept {
    return __builtin_bit_cast(To, from);
}
}  // namespace std
#endif
