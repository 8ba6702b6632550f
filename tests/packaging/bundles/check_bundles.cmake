# Opens both bundles as a person who receives them would, and checks what is inside:
#   - every file is in SHA256SUMS with its right SHA-256, and each archive matches its .sha256;
#   - the Windows zip holds exactly both DLLs, their import libraries and .def files, the
#     headers, the guide, the browser preview, the examples, the licence, the changelog and
#     the note; each DLL exports exactly its one name and has no debug sections; each import
#     library and .def file names it;
#   - the Linux tarball holds the installed tree, stripped: libtolix.so.1 -> <version> exporting
#     only UserDefinedSurface3, no debug sections, the CMake package, the pkg-config file;
#     and beside it the note, the examples and the browser preview;
#   - the headers compile as C (natively and for both Windows targets) and beside a host's
#     own Trace, RayData and the like as C and C++; the bundle's own examples build against
#     it, and a host built against the extracted Linux tree runs;
#   - every file or folder each note names is in its bundle; each guide names the browser
#     preview and none sends its reader to what only a source tree has; the preview is the
#     web build's page (PAGE), byte for byte, and refers to no file or address outside it;
#   - the changelog's newest entry is the version the bundles are named after.
# Usage: cmake -DDIR=<bundles> -DWORK=<scratch> -DVERSION=... -DSOURCE=<tolix> -DPAGE=<index.html>
#          -P check_bundles.cmake
cmake_minimum_required(VERSION 3.25)

foreach(tool cc c++ nm objdump i686-w64-mingw32-gcc x86_64-w64-mingw32-gcc i686-w64-mingw32-g++
             x86_64-w64-mingw32-g++ i686-w64-mingw32-objdump x86_64-w64-mingw32-objdump pkgconf)
  string(MAKE_C_IDENTIFIER "${tool}" var)
  find_program(${var}_program ${tool} REQUIRED)
endforeach()

include(${CMAKE_CURRENT_LIST_DIR}/../run_checked.cmake)

# SHA256SUMS lists every other file of the tree, each with its own SHA-256.
function(check_sums root)
  file(STRINGS ${root}/SHA256SUMS lines)
  set(listed "")
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "^([0-9a-f]+)  (.+)$")
      message(FATAL_ERROR "${root}/SHA256SUMS: a line that is not 'sha256  path': ${line}")
    endif()
    set(want ${CMAKE_MATCH_1})
    set(file ${CMAKE_MATCH_2})
    file(SHA256 ${root}/${file} got)
    if(NOT got STREQUAL want)
      message(FATAL_ERROR "${root}/${file}: SHA-256 ${got}, SHA256SUMS says ${want}")
    endif()
    list(APPEND listed ${file})
  endforeach()
  file(GLOB_RECURSE present LIST_DIRECTORIES false RELATIVE ${root} ${root}/*)
  list(REMOVE_ITEM present SHA256SUMS)
  list(SORT present)
  list(SORT listed)
  if(NOT present STREQUAL listed)
    message(FATAL_ERROR "${root}: files [${present}] but SHA256SUMS lists [${listed}]")
  endif()
  list(LENGTH listed count)
  message(STATUS "${root}: SHA256SUMS matches all ${count} files")
endfunction()

function(check_archive_sum archive)
  file(READ ${archive}.sha256 line)
  string(REGEX MATCH "^[0-9a-f]+" want "${line}")
  file(SHA256 ${archive} got)
  if(NOT got STREQUAL want)
    message(FATAL_ERROR "${archive}: SHA-256 ${got}, ${archive}.sha256 says ${want}")
  endif()
endfunction()

function(expect_no_debug_sections objdump file)
  run(${objdump} -h ${file})
  if(run_output MATCHES "\\.(debug|zdebug)[_a-z]*")
    message(FATAL_ERROR "${file} still has debug sections (${CMAKE_MATCH_0})")
  endif()
endfunction()

# The two headers on their own, as C11 with every warning an error, for one compiler.
function(expect_headers_compile_as_c compiler include_dir)
  foreach(header host_records.h surface_export.h)
    run(${compiler} -std=c11 -Wall -Wextra -Wpedantic -Werror -fsyntax-only -x c
        -I ${include_dir} ${SOURCE}/tests/packaging/bundles/include_one_header.c -DTOLIX_HEADER=<tolix/${header}>)
  endforeach()
endfunction()

# A host with its own Trace, Index, RayData and the like includes both headers, as C and as C++.
function(expect_host_names_apart c_compiler cxx_compiler include_dir)
  run(${c_compiler} -std=c11 -Wall -Wextra -Wpedantic -Werror -fsyntax-only -x c
      -I ${include_dir} ${SOURCE}/tests/headers/host_own_names.c)
  run(${cxx_compiler} -std=c++11 -Wall -Wextra -Wpedantic -Werror -fsyntax-only -x c++
      -I ${include_dir} ${SOURCE}/tests/headers/host_own_names.c)
endfunction()

# Every file and folder the note names (a word with a file's extension, or ending in /) is
# in the bundle: by its path when it has one, else by its name anywhere in it.
function(expect_named_files_present root note)
  file(READ ${root}/${note} text)
  file(GLOB_RECURSE present LIST_DIRECTORIES false RELATIVE ${root} ${root}/*)
  set(names "")
  foreach(file IN LISTS present)
    get_filename_component(name ${file} NAME)
    list(APPEND names ${name})
  endforeach()
  string(REGEX MATCHALL "[A-Za-z0-9_./$-]+" words "${text}")
  set(checked 0)
  foreach(word IN LISTS words)
    string(REGEX REPLACE "^[$]PWD/" "" word "${word}")
    string(REGEX REPLACE "[.,:]+$" "" word "${word}")
    if(word MATCHES "^[a-z]+(/[a-z]+)*/$")
      if(NOT IS_DIRECTORY ${root}/${word})
        message(FATAL_ERROR "${note} names ${word}, which its bundle does not have")
      endif()
    elseif(word MATCHES "[A-Za-z_]" AND word MATCHES "\\.(c|h|html|dll|a|def|txt|pc|so|so\\.[0-9]+)$"
           AND NOT word MATCHES "^(KERNEL32|msvcrt)\\.dll$")
      if(word MATCHES "/")
        set(found FALSE)
        if(EXISTS ${root}/${word})
          set(found TRUE)
        endif()
      else()
        list(FIND names ${word} at)
        set(found FALSE)
        if(at GREATER -1)
          set(found TRUE)
        endif()
      endif()
      if(NOT found)
        message(FATAL_ERROR "${note} names ${word}, which its bundle does not hold")
      endif()
    else()
      continue()
    endif()
    math(EXPR checked "${checked} + 1")
  endforeach()
  message(STATUS "${note}: all ${checked} files and folders it names are in its bundle")
endfunction()

# The browser preview: the web build's page itself, and nothing it would fetch from outside.
function(expect_the_page preview)
  file(SHA256 ${preview} got)
  file(SHA256 ${PAGE} want)
  if(NOT got STREQUAL want)
    message(FATAL_ERROR "${preview} is not the web build's page ${PAGE}")
  endif()
  file(READ ${preview} page)
  # The one link out of the page: the guide, which the bundle must hold beside it.
  get_filename_component(folder ${preview} DIRECTORY)
  if(NOT EXISTS ${folder}/guide.html)
    message(FATAL_ERROR "${preview} links guide.html, which its bundle does not hold beside it")
  endif()
  string(REPLACE "href=\"guide.html\"" "" page "${page}")
  # Any other source or link that is neither data: nor a #fragment (the text may hold ';',
  # so the matches are never made into a list).
  if(page MATCHES "(src|href)=\"([^d#\"]|d[^a]|da[^t]|dat[^a]|data[^:])[^\"]*\"")
    message(FATAL_ERROR "${preview} refers to ${CMAKE_MATCH_0} outside itself")
  endif()
endfunction()

# The guide names the browser preview it comes with, and none of what only a source tree
# has (the build's scripts, the command-line preview, the pictures' folder).
function(expect_guide_for_a_bundle guide)
  file(READ ${guide} page)
  string(REGEX REPLACE "data:[^\"]*" "" page "${page}")  # the pictures inside it
  if(NOT page MATCHES "preview\\.html")
    message(FATAL_ERROR "${guide} does not name the browser preview, preview.html")
  endif()
  foreach(source_only scripts/ tolix-preview docs/pictures)
    string(FIND "${page}" "${source_only}" at)
    if(at GREATER -1)
      message(FATAL_ERROR "${guide} sends its reader to ${source_only}, which a bundle does not have")
    endif()
  endforeach()
endfunction()

get_filename_component(DIR "${DIR}" ABSOLUTE)
get_filename_component(WORK "${WORK}" ABSOLUTE)
string(REGEX MATCH "^[0-9]+" major "${VERSION}")
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

# The changelog's newest entry is this version; the changes since, under "## Unreleased"
# above it, are no release's.
file(STRINGS ${SOURCE}/CHANGELOG.md headings REGEX "^## ")
list(FILTER headings EXCLUDE REGEX "^## Unreleased$")
list(GET headings 0 newest)
if(NOT newest MATCHES "^## ${VERSION}( |$)")
  message(FATAL_ERROR "CHANGELOG.md's newest entry is '${newest}', the project's version ${VERSION}")
endif()

# --- the Windows zip
set(zip ${DIR}/tolix-${VERSION}-windows.zip)
check_archive_sum(${zip})
file(MAKE_DIRECTORY ${WORK}/windows)
run(${CMAKE_COMMAND} -E chdir ${WORK}/windows ${CMAKE_COMMAND} -E tar xf ${zip})
set(win ${WORK}/windows/tolix-${VERSION}-windows)
check_sums(${win})
file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${win} ${win}/*)
list(SORT files)
set(expected CHANGELOG.md LICENSE README-windows.txt SHA256SUMS
  bin/tolix-win32.dll bin/tolix-win64.dll guide.html preview.html
  examples/load_at_runtime.c examples/minimal_host.c
  include/tolix/host_records.h include/tolix/surface_export.h
  lib/tolix-win32.def lib/tolix-win32.dll.a lib/tolix-win64.def lib/tolix-win64.dll.a)
list(SORT expected)
if(NOT files STREQUAL expected)
  message(FATAL_ERROR "the Windows zip holds [${files}], expected [${expected}]")
endif()
foreach(flavour win32 win64)
  if(flavour STREQUAL win32)
    set(objdump ${i686_w64_mingw32_objdump_program})
    set(gcc ${i686_w64_mingw32_gcc_program})
    set(gxx ${i686_w64_mingw32_g___program})
    set(export _UserDefinedSurface3@8)
    set(import_symbol __imp__UserDefinedSurface3@8)
  else()
    set(objdump ${x86_64_w64_mingw32_objdump_program})
    set(gcc ${x86_64_w64_mingw32_gcc_program})
    set(gxx ${x86_64_w64_mingw32_g___program})
    set(export UserDefinedSurface3)
    set(import_symbol __imp_UserDefinedSurface3)
  endif()
  set(dll ${win}/bin/tolix-${flavour}.dll)
  run(${CMAKE_COMMAND} -DOBJDUMP=${objdump} -DDLL=${dll} -DEXPORT=${export}
      -P ${SOURCE}/tests/windows/check_pe_tables.cmake)
  string(STRIP "${run_output}" report)
  string(REGEX REPLACE "^-- " "" report "${report}")
  message(STATUS "${report}")
  expect_no_debug_sections(${objdump} ${dll})
  run(${nm_program} ${win}/lib/tolix-${flavour}.dll.a)
  if(NOT run_output MATCHES " I ${import_symbol}\n")
    message(FATAL_ERROR "lib/tolix-${flavour}.dll.a has no ${import_symbol}:\n${run_output}")
  endif()
  file(READ ${win}/lib/tolix-${flavour}.def def)
  if(NOT def MATCHES "LIBRARY tolix-${flavour}\\.dll\nEXPORTS\n[^\n]*${export}\n")
    message(FATAL_ERROR "lib/tolix-${flavour}.def does not export ${export}:\n${def}")
  endif()
  expect_headers_compile_as_c(${gcc} ${win}/include)
  expect_host_names_apart(${gcc} ${gxx} ${win}/include)
  # The README's by-hand lines: the linked example against the import library, the loader
  # against the headers alone.
  run(${gcc} -std=c11 -Wall -Wextra -Wpedantic -Werror -I ${win}/include
      ${win}/examples/minimal_host.c ${win}/lib/tolix-${flavour}.dll.a -o ${WORK}/minimal_host-${flavour}.exe)
  run(${gcc} -std=c11 -Wall -Wextra -Wpedantic -Werror -I ${win}/include
      ${win}/examples/load_at_runtime.c -o ${WORK}/load_at_runtime-${flavour}.exe)
  message(STATUS "tolix-${flavour}: no debug sections; import library, .def, headers and both examples build")
endforeach()

# --- the Linux tarball
set(tarball ${DIR}/tolix-${VERSION}-linux-x86_64.tar.gz)
check_archive_sum(${tarball})
file(MAKE_DIRECTORY ${WORK}/linux)
run(${CMAKE_COMMAND} -E chdir ${WORK}/linux ${CMAKE_COMMAND} -E tar xf ${tarball})
set(linux ${WORK}/linux/tolix-${VERSION}-linux-x86_64)
check_sums(${linux})
set(library ${linux}/lib/libtolix.so.${VERSION})
run(${CMAKE_COMMAND} -DLIBRARY=${library} -P ${SOURCE}/tests/library/check_exports.cmake)
expect_no_debug_sections(${objdump_program} ${library})
run(${objdump_program} -p ${library})
if(NOT run_output MATCHES "SONAME +libtolix\\.so\\.${major}\n")
  message(FATAL_ERROR "${library}: SONAME is not libtolix.so.${major}")
endif()
foreach(file share/doc/tolix/guide.html share/doc/tolix/LICENSE lib/pkgconfig/tolix.pc
             lib/cmake/tolix/tolixConfig.cmake README-linux.txt share/doc/tolix/preview.html
             examples/minimal_host.c examples/load_at_runtime.c)
  if(NOT EXISTS ${linux}/${file})
    message(FATAL_ERROR "the Linux tarball has no ${file}")
  endif()
endforeach()
expect_headers_compile_as_c(${cc_program} ${linux}/include)
expect_host_names_apart(${cc_program} ${c___program} ${linux}/include)
# A host built against the extracted tree wherever it lies, both ways.
foreach(mode find_package pkg_config)
  run(${CMAKE_COMMAND} -DMODE=${mode} -DPREFIX=${linux} -DWORK=${WORK}/consumer-${mode}
      -DCONSUMER=${SOURCE}/tests/packaging/install/consumer -DEXAMPLES=${linux}/examples -DVERSION=${VERSION}
      -DLIBDIR=lib -DGENERATOR=Ninja -DC_COMPILER=${cc_program} -DPKG_CONFIG=${pkgconf_program}
      -P ${SOURCE}/tests/packaging/install/install_consumer.cmake)
  message(STATUS "the extracted tree: ${mode} builds and runs both examples")
endforeach()

# The guide inside each bundle holds its pictures.
foreach(guide ${win}/guide.html ${linux}/share/doc/tolix/guide.html)
  file(READ ${guide} page)
  string(REGEX MATCHALL "<img [^>]*src=\"data:image/svg\\+xml;base64," pictures "${page}")
  list(LENGTH pictures count)
  if(count LESS 4)
    message(FATAL_ERROR "${guide} holds ${count} pictures inside it")
  endif()
endforeach()
# What the notes, the guides and the previews say and are.
expect_named_files_present(${win} README-windows.txt)
expect_named_files_present(${linux} README-linux.txt)
foreach(guide ${win}/guide.html ${linux}/share/doc/tolix/guide.html)
  expect_guide_for_a_bundle(${guide})
endforeach()
foreach(preview ${win}/preview.html ${linux}/share/doc/tolix/preview.html)
  expect_the_page(${preview})
endforeach()
message(STATUS "both bundles: complete, stripped, checksums right; notes, guides and previews as they should be")
