# Include directories that hold only what a target may see, so that what a target can include
# is what its layer may use: an #include "surface/..." in optics/, or of a core header in a
# tool, does not compile. The public headers have a folder of their own, include/ (with
# tolix/ inside, as an installed tree has it); every other layer that names an include_dir in
# the house (cmake/house.json, where every layer is written once) gets a folder of links into
# the source tree, made at configure time, one link per folder of the layer:
#
#   TOLIX_PUBLIC_INCLUDE_DIR        include/: <tolix/host_records.h>, <tolix/surface_export.h>,
#                                   all a host includes
#   TOLIX_<NAME>_INCLUDE_DIR        ${PROJECT_BINARY_DIR}/include/<name>/, for the layer whose
#                                   include_dir is <name>: TOLIX_CORE_INCLUDE_DIR (optics/ and
#                                   jitter/), TOLIX_HOST_RECORDS_INCLUDE_DIR (hostside/records/),
#                                   TOLIX_KIT_INCLUDE_DIR (tools/kit/), ...
#   TOLIX_FMT_INCLUDE_DIR           the system's fmt/ headers alone ({fmt}, Debian's libfmt-dev,
#                                   used header-only), for the kit's numbers: a WebAssembly
#                                   build must not see the host's C library beside them. Unset
#                                   where the headers are missing.
#
# tests/house/check_layers.py reads the same house, the include paths from the build and the
# include lines from the sources, and fails when a layer reaches one it may not.
set(TOLIX_PUBLIC_INCLUDE_DIR ${PROJECT_SOURCE_DIR}/include)
set(TOLIX_HOUSE_FILE ${PROJECT_SOURCE_DIR}/cmake/house.json)
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${TOLIX_HOUSE_FILE})

# tolix_include_dir(NAME FOLDER...): ${PROJECT_BINARY_DIR}/include/NAME holding a link to each
# FOLDER of the source tree (a path such as hostside/records keeps its parents), in
# TOLIX_<NAME>_INCLUDE_DIR.
function(tolix_include_dir name)
  set(dir ${PROJECT_BINARY_DIR}/include/${name})
  foreach(folder IN LISTS ARGN)
    get_filename_component(parent ${dir}/${folder} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    if(NOT EXISTS ${dir}/${folder})
      file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${dir}/${folder} SYMBOLIC)
    endif()
  endforeach()
  string(TOUPPER ${name} upper)
  set(TOLIX_${upper}_INCLUDE_DIR ${dir} PARENT_SCOPE)
endfunction()

# One include directory per layer of the house that names one; and the floors of the tools
# (the layers in tools/, bottom to top) in TOLIX_TOOL_FLOORS, those built only where the
# command line is (not in WebAssembly, nor the wheel) in TOLIX_NATIVE_ONLY_FLOORS.
file(READ ${TOLIX_HOUSE_FILE} tolix_house)
set(TOLIX_TOOL_FLOORS "")
set(TOLIX_NATIVE_ONLY_FLOORS "")
string(JSON tolix_layer_count LENGTH "${tolix_house}" layers)
math(EXPR tolix_last_layer "${tolix_layer_count} - 1")
foreach(i RANGE ${tolix_last_layer})
  string(JSON tolix_first_folder GET "${tolix_house}" layers ${i} folders 0)
  if(tolix_first_folder MATCHES "^tools/([a-z_]+)$")
    list(APPEND TOLIX_TOOL_FLOORS ${CMAKE_MATCH_1})
    string(JSON native_only ERROR_VARIABLE no_flag GET "${tolix_house}" layers ${i} native_only)
    if(NOT no_flag AND native_only)
      list(APPEND TOLIX_NATIVE_ONLY_FLOORS ${CMAKE_MATCH_1})
    endif()
  endif()
  string(JSON tolix_layer_dir ERROR_VARIABLE no_dir GET "${tolix_house}" layers ${i} include_dir)
  if(no_dir)
    continue()
  endif()
  string(JSON tolix_folder_count LENGTH "${tolix_house}" layers ${i} folders)
  math(EXPR tolix_last_folder "${tolix_folder_count} - 1")
  set(tolix_layer_folders "")
  foreach(j RANGE ${tolix_last_folder})
    string(JSON folder GET "${tolix_house}" layers ${i} folders ${j})
    list(APPEND tolix_layer_folders ${folder})
  endforeach()
  tolix_include_dir(${tolix_layer_dir} ${tolix_layer_folders})
endforeach()

# {fmt}'s headers where the build machine has them (Debian's in /usr/include): a WebAssembly
# build looks for them there too, not in its own sysroot. Header-only, they are the same for
# every target.
find_path(TOLIX_FMT_HEADERS fmt/format.h PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH
  DOC "The folder that holds fmt/format.h")
if(TOLIX_FMT_HEADERS)
  file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/include/fmt)
  if(NOT EXISTS ${PROJECT_BINARY_DIR}/include/fmt/fmt)
    file(CREATE_LINK ${TOLIX_FMT_HEADERS}/fmt ${PROJECT_BINARY_DIR}/include/fmt/fmt SYMBOLIC)
  endif()
  set(TOLIX_FMT_INCLUDE_DIR ${PROJECT_BINARY_DIR}/include/fmt)
endif()
