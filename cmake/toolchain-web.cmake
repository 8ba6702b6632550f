# The web preview's toolchain (the web preset): Debian's emscripten, and the settings every
# target of a WebAssembly build needs, which the top-level CMakeLists.txt puts on
# tolix_build_flags beside the project's own.
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)

set(TOLIX_TOOLCHAIN_COMPILE_OPTIONS
  # std::bit_cast where the emscripten release's C++ library lacks it (Debian 12's).
  "$<$<COMPILE_LANGUAGE:CXX>:SHELL:-include ${CMAKE_CURRENT_LIST_DIR}/std_bit_cast.h>"
  # The facets' two vector lanes as WebAssembly's 128-bit vectors: each lane the same IEEE
  # double operation (the browsers and node of Debian 12 and 13 all have them).
  -msimd128)
set(TOLIX_TOOLCHAIN_LINK_OPTIONS -msimd128)
