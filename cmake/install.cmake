# What `cmake --install <build> --prefix <dir>` puts where, and the bundles made from it.
# Included by the top-level CMakeLists.txt once every target is defined.
#
# The native build (Linux):
#   lib/libtolix.so.<version>, libtolix.so.1, libtolix.so    the module
#   include/tolix/host_records.h, surface_export.h       the two C headers a host needs
#   lib/cmake/tolix/    find_package(tolix 1.1 CONFIG REQUIRED), target tolix::tolix
#   lib/pkgconfig/tolix.pc
#   share/doc/tolix/    guide.html (pictures inside), guide.md, pictures/, LICENSE, CHANGELOG.md
# A Windows build (win32 or win64 preset):
#   bin/tolix-win32.dll, lib/tolix-win32.dll.a (import library), lib/tolix-win32.def (its
#   module-definition file),
#   include/tolix/...   (the same for tolix-win64)
#
# The bundles (scripts/make-bundles.sh): the native build's own CPack configuration makes
# tolix-<version>-linux-<processor>.tar.gz from its installed tree, and
# CPackWindowsBundle.cmake, written here too, makes tolix-<version>-windows.zip from both
# Windows builds' installed trees and the native build's guide. Both also hold, at their top,
# a short README, the two example hosts in examples/ and the browser preview, preview.html,
# the web build's self-contained page. Both are stripped and carry a SHA256SUMS list of
# every file in them.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

# The two public headers, installed as they lie in the source tree (include/tolix/).
set(TOLIX_PUBLIC_HEADERS
  ${TOLIX_PUBLIC_INCLUDE_DIR}/tolix/host_records.h
  ${TOLIX_PUBLIC_INCLUDE_DIR}/tolix/surface_export.h)

install(TARGETS tolix EXPORT tolixTargets
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(FILES ${TOLIX_PUBLIC_HEADERS} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/tolix)

if(WIN32)
  # The module-definition file the DLL is linked with (cmake/windows_dll.cmake), for hosts
  # that make their own import library from it (mingw-w64's dlltool reads it).
  install(FILES ${tolix_def_file} DESTINATION ${CMAKE_INSTALL_LIBDIR} RENAME ${TOLIX_DLL_NAME}.def)
  return()
endif()

# The CMake package.
set(tolix_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/tolix)
install(EXPORT tolixTargets NAMESPACE tolix:: DESTINATION ${tolix_cmake_dir})
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/tolixConfig.cmake.in
  ${PROJECT_BINARY_DIR}/package/tolixConfig.cmake
  INSTALL_DESTINATION ${tolix_cmake_dir})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/package/tolixConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES
  ${PROJECT_BINARY_DIR}/package/tolixConfig.cmake
  ${PROJECT_BINARY_DIR}/package/tolixConfigVersion.cmake
  DESTINATION ${tolix_cmake_dir})

# The pkg-config file finds its prefix from where it lies, so an extracted bundle works too.
set(tolix_pkgconfig_dir ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
file(RELATIVE_PATH tolix_pkgconfig_to_prefix /prefix/${tolix_pkgconfig_dir} /prefix)
string(REGEX REPLACE "/$" "" tolix_pkgconfig_to_prefix "${tolix_pkgconfig_to_prefix}")
configure_file(${PROJECT_SOURCE_DIR}/cmake/tolix.pc.in ${PROJECT_BINARY_DIR}/package/tolix.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/package/tolix.pc DESTINATION ${tolix_pkgconfig_dir})

install(FILES ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/CHANGELOG.md
  DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The Windows bundle's own top level: the licence and the note; docs/ adds the guide.
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/CHANGELOG.md
              ${PROJECT_SOURCE_DIR}/packaging/windows/README-windows.txt
  DESTINATION . COMPONENT windows_bundle EXCLUDE_FROM_ALL)
# The Linux bundle's note, at the top of the installed tree.
install(FILES ${PROJECT_SOURCE_DIR}/packaging/linux/README-linux.txt
  DESTINATION . COMPONENT linux_bundle EXCLUDE_FROM_ALL)
# In both bundles: the example hosts, and the browser preview from the web build beside
# this one (scripts/main.d/40-web.sh), which needs no server and no install. The page links
# the guide as guide.html beside it, so each bundle puts it where its guide is.
set(TOLIX_WEB_BUILD ${PROJECT_SOURCE_DIR}/build/web CACHE PATH "The web build the bundles take the browser preview from")
install(FILES ${PROJECT_SOURCE_DIR}/examples/minimal_host.c ${PROJECT_SOURCE_DIR}/examples/load_at_runtime.c
  DESTINATION examples COMPONENT bundles EXCLUDE_FROM_ALL)
install(FILES ${TOLIX_WEB_BUILD}/web/index.html
  DESTINATION . RENAME preview.html COMPONENT windows_bundle EXCLUDE_FROM_ALL)
install(FILES ${TOLIX_WEB_BUILD}/web/index.html
  DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME preview.html COMPONENT linux_bundle EXCLUDE_FROM_ALL)

# The Linux bundle: the installed tree above, stripped, with the note, the examples and
# the preview.
set(CPACK_INSTALL_CMAKE_PROJECTS
  "${PROJECT_BINARY_DIR};tolix;ALL;/"
  "${PROJECT_BINARY_DIR};tolix;bundles;/"
  "${PROJECT_BINARY_DIR};tolix;linux_bundle;/")
set(CPACK_PACKAGE_NAME tolix)
set(CPACK_PACKAGE_VENDOR tolix)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "tolix surface module for optical ray-tracing hosts")
set(CPACK_PACKAGE_FILE_NAME tolix-${PROJECT_VERSION}-linux-${CMAKE_SYSTEM_PROCESSOR})
set(CPACK_GENERATOR TGZ)
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_STRIP_FILES TRUE)
set(CPACK_PACKAGE_CHECKSUM SHA256)
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/bundle_checksums.cmake)
include(CPack)

# The Windows bundle, from the two Windows builds beside this one.
set(TOLIX_WIN32_BUILD ${PROJECT_SOURCE_DIR}/build/win32 CACHE PATH "The win32 build the Windows bundle takes its DLL from")
set(TOLIX_WIN64_BUILD ${PROJECT_SOURCE_DIR}/build/win64 CACHE PATH "The win64 build the Windows bundle takes its DLL from")
configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/CPackWindowsBundle.cmake.in
  ${PROJECT_BINARY_DIR}/CPackWindowsBundle.cmake @ONLY)
