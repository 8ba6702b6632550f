# The install test, one MODE at a time (tests/packaging/install/CMakeLists.txt passes the rest):
#   tree          cmake --install BUILD --prefix PREFIX, and what lands there
#   find_package  a host project finds tolix 1.1 with find_package, builds both examples, runs them
#   pkg_config    both examples built by hand with pkg-config's flags, and run
cmake_minimum_required(VERSION 3.25)

set(hit_line "hit +\\(1\\.0000000000, 0\\.0000000000, 0\\.1763269807\\)")
string(REGEX MATCH "^[0-9]+" major "${VERSION}")
set(lib ${PREFIX}/${LIBDIR})

include(${CMAKE_CURRENT_LIST_DIR}/../run_checked.cmake)

# A host program must answer the worked example of a trace.
function(expect_host_answers program)
  run(${program} ${ARGN})
  if(NOT run_output MATCHES "${hit_line}" OR NOT run_output MATCHES "surface: tolix_v1\\.0")
    message(FATAL_ERROR "${program} ${ARGN} gave:\n${run_output}")
  endif()
  message(STATUS "${program} ${ARGN}: the worked trace, as the module answers it")
endfunction()

if(MODE STREQUAL "tree")
  file(REMOVE_RECURSE ${PREFIX})
  run(${CMAKE_COMMAND} --install ${BUILD} --prefix ${PREFIX})
  # The library: its file version, the SONAME link and the link for -ltolix.
  set(real ${lib}/libtolix.so.${VERSION})
  if(NOT EXISTS ${real} OR IS_SYMLINK ${real})
    message(FATAL_ERROR "${real} is not installed as a file")
  endif()
  foreach(pair "libtolix.so.${major}=libtolix.so.${VERSION}" "libtolix.so=libtolix.so.${major}")
    string(REPLACE "=" ";" pair "${pair}")
    list(GET pair 0 link)
    list(GET pair 1 target)
    file(READ_SYMLINK ${lib}/${link} points_to)
    if(NOT points_to STREQUAL target)
      message(FATAL_ERROR "${lib}/${link} points to '${points_to}', not ${target}")
    endif()
  endforeach()
  run(${OBJDUMP} -p ${real})
  if(NOT run_output MATCHES "SONAME +libtolix\\.so\\.${major}\n")
    message(FATAL_ERROR "${real}: SONAME is not libtolix.so.${major}")
  endif()
  set(guide_files "")
  if(GUIDE)
    set(guide_files ${DOCDIR}/guide.html ${DOCDIR}/guide.md ${DOCDIR}/pictures/facets.svg)
  endif()
  foreach(file
      ${INCLUDEDIR}/tolix/host_records.h ${INCLUDEDIR}/tolix/surface_export.h
      ${LIBDIR}/cmake/tolix/tolixConfig.cmake ${LIBDIR}/cmake/tolix/tolixConfigVersion.cmake
      ${LIBDIR}/pkgconfig/tolix.pc
      ${guide_files}
      ${DOCDIR}/LICENSE ${DOCDIR}/CHANGELOG.md)
    if(NOT EXISTS ${PREFIX}/${file})
      message(FATAL_ERROR "not installed: ${PREFIX}/${file}")
    endif()
  endforeach()
  # Nothing that only the build uses: no test, tool, static core or Windows note.
  file(GLOB_RECURSE installed RELATIVE ${PREFIX} ${PREFIX}/*)
  foreach(file IN LISTS installed)
    if(file MATCHES "(\\.a|_tests|tolix-preview|README-windows\\.txt)$")
      message(FATAL_ERROR "installed, though no host needs it: ${file}")
    endif()
  endforeach()
  list(LENGTH installed count)
  message(STATUS "${PREFIX}: ${count} files, libtolix.so.${major} -> libtolix.so.${VERSION}")

elseif(MODE STREQUAL "find_package")
  file(REMOVE_RECURSE ${WORK})
  set(configure ${CMAKE_COMMAND} -S ${CONSUMER} -G ${GENERATOR}
    -DCMAKE_PREFIX_PATH=${PREFIX} -DTOLIX_EXAMPLES=${EXAMPLES}
    -DCMAKE_C_COMPILER=${C_COMPILER} "-DCMAKE_C_FLAGS=${C_FLAGS}" "-DCMAKE_EXE_LINKER_FLAGS=${LINKER_FLAGS}")
  run(${configure} -B ${WORK}/build)
  run(${CMAKE_COMMAND} --build ${WORK}/build)
  # The build tree's run path finds the installed library.
  expect_host_answers(${WORK}/build/minimal_host)
  expect_host_answers(${WORK}/build/load_at_runtime ${lib}/libtolix.so.${major})
  # The package holds its major version: a host that needs 2.0 is told no.
  execute_process(COMMAND ${configure} -B ${WORK}/wants-2 -DTOLIX_VERSION_WANTED=2.0
    RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
  if(rc EQUAL 0 OR NOT err MATCHES "version: ${VERSION}")
    message(FATAL_ERROR "find_package(tolix 2.0) was not refused by version ${VERSION}: ${err}")
  endif()
  message(STATUS "find_package(tolix 2.0) refused, as it should be")

elseif(MODE STREQUAL "pkg_config")
  file(REMOVE_RECURSE ${WORK})
  file(MAKE_DIRECTORY ${WORK})
  set(pc ${CMAKE_COMMAND} -E env PKG_CONFIG_PATH=${lib}/pkgconfig ${PKG_CONFIG})
  run(${pc} --modversion tolix)
  string(STRIP "${run_output}" modversion)
  if(NOT modversion STREQUAL VERSION)
    message(FATAL_ERROR "pkg-config says version '${modversion}', the project ${VERSION}")
  endif()
  run(${pc} --cflags --libs tolix)
  separate_arguments(flags UNIX_COMMAND "${run_output}")
  separate_arguments(c_flags UNIX_COMMAND "${C_FLAGS} ${LINKER_FLAGS}")
  run(${C_COMPILER} ${c_flags} ${EXAMPLES}/minimal_host.c ${flags} -Wl,-rpath,${lib} -o ${WORK}/minimal_host)
  expect_host_answers(${WORK}/minimal_host)
  run(${pc} --cflags tolix)
  separate_arguments(flags UNIX_COMMAND "${run_output}")
  run(${C_COMPILER} ${c_flags} ${EXAMPLES}/load_at_runtime.c ${flags} -ldl -o ${WORK}/load_at_runtime)
  expect_host_answers(${WORK}/load_at_runtime ${lib}/libtolix.so.${major})
else()
  message(FATAL_ERROR "MODE must be tree, find_package or pkg_config")
endif()
