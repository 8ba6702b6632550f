# The module's arithmetic written out the plain way (tests/plain_reference.cpp): what the
# tests and the conformance table predict with. It links nothing of the module; it sees the
# core's headers only for its value types. Included by the top-level CMakeLists.txt.
add_library(tolix_plain_reference STATIC ${CMAKE_CURRENT_LIST_DIR}/plain_reference.cpp)
target_include_directories(tolix_plain_reference PUBLIC
  ${CMAKE_CURRENT_LIST_DIR} ${TOLIX_CORE_INCLUDE_DIR} ${TOLIX_MODULE_INCLUDE_DIR})
target_compile_features(tolix_plain_reference PUBLIC cxx_std_20)
target_link_libraries(tolix_plain_reference PUBLIC tolix_record_bytes tolix_build_flags)
# Sine and cosine as two separate calls, never one fused call.
target_compile_options(tolix_plain_reference PRIVATE -fno-builtin-sin -fno-builtin-cos)
