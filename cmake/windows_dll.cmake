# The module as the Windows DLL that hosts load: included by the top-level CMakeLists.txt
# when the target is Windows (the win32 and win64 presets).
#
#   32-bit: tolix-win32.dll, one export _UserDefinedSurface3@8 (__stdcall, removes 8 bytes)
#   64-bit: tolix-win64.dll, one export UserDefinedSurface3
#
# Both import only KERNEL32 and msvcrt: libgcc and libstdc++ are linked in statically.
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  set(TOLIX_WINDOWS_FLAVOUR win32)
else()
  set(TOLIX_WINDOWS_FLAVOUR win64)
endif()
set(TOLIX_DLL_NAME tolix-${TOLIX_WINDOWS_FLAVOUR})

# The version resource on its own: the resource compiler takes none of the C++ options.
enable_language(RC)
configure_file(export/version.rc.in ${CMAKE_CURRENT_BINARY_DIR}/version.rc @ONLY)
add_library(tolix_version_resource OBJECT ${CMAKE_CURRENT_BINARY_DIR}/version.rc)

# The runtime's sine and cosine the module calls, once: the DLL and the Windows test host
# (tests/windows/, which compares the two runtimes) both link these objects.
add_library(tolix_windows_runtime_math OBJECT export/windows_runtime_math.cpp)
target_link_libraries(tolix_windows_runtime_math PRIVATE tolix_build_flags)
target_compile_features(tolix_windows_runtime_math PRIVATE cxx_std_20)

set(tolix_def_file ${CMAKE_CURRENT_SOURCE_DIR}/export/exports-${TOLIX_WINDOWS_FLAVOUR}.def)
target_sources(tolix PRIVATE
  export/dll_main.cpp
  export/windows_thread_state.cpp
  ${tolix_def_file}
  $<TARGET_OBJECTS:tolix_version_resource>)
target_link_libraries(tolix PRIVATE tolix_windows_runtime_math)
set_target_properties(tolix PROPERTIES
  PREFIX ""
  IMPORT_PREFIX ""
  OUTPUT_NAME ${TOLIX_DLL_NAME}
  # The module-definition file lists the one export; ld exports nothing else.
  LINK_DEPENDS ${tolix_def_file})
target_link_options(tolix PRIVATE
  -static
  -static-libgcc
  -static-libstdc++
  "LINKER:--no-insert-timestamp")
