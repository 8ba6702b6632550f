# Include directories that hold only what a target may see, so that what a target can include
# is what its layer may use: an #include "surface/..." in optics/, or of a core header in the
# preview, does not compile. The public headers have a folder of their own, include/ (with
# tolix/ inside, as an installed tree has it); every other layer's directory is a folder of
# links into the source tree, made at configure time:
#
#   TOLIX_PUBLIC_INCLUDE_DIR        include/: <tolix/host_records.h>, <tolix/surface_export.h>,
#                                   all a host includes
#   TOLIX_CORE_INCLUDE_DIR          optics/ and jitter/: the pure core
#   TOLIX_SURFACE_INCLUDE_DIR       surface/: the requests on the host's records
#   TOLIX_FP_STATE_INCLUDE_DIR      fp_state/: the floating-point state of a call, for the export
#                                   and every other front end of the core
#   TOLIX_EXPORT_INCLUDE_DIR        export/: the export and the platform files around it
#   TOLIX_HOST_RECORDS_INCLUDE_DIR  hostside/records/: a host's side of the records, all that a
#                                   tool sees of the host-side support
#   TOLIX_HOSTSIDE_INCLUDE_DIR      hostside/: the whole host-side support, for the tests, the
#                                   benchmarks, the fuzzer and the conformance runners
#   TOLIX_PREVIEW_INCLUDE_DIR       tools/preview/: the preview's engine, for its front ends
#   TOLIX_PUPILS_INCLUDE_DIR        tools/pupils/: the pupil bench
#   TOLIX_PUPIL_VIEW_INCLUDE_DIR    tools/pupil_view/: the preview's view of the bench, for its
#                                   front ends
#   TOLIX_WEB_INCLUDE_DIR           web/: the page's own module
#   TOLIX_PYTHON_DOOR_INCLUDE_DIR   python/door/: the Python package's one way to the core
#   TOLIX_FMT_INCLUDE_DIR           the system's fmt/ headers alone ({fmt}, Debian's libfmt-dev,
#                                   used header-only), for the preview's numbers: a WebAssembly
#                                   build must not see the host's C library beside them. Unset
#                                   where the headers are missing.
#
# tests/house/check_layers.py reads these from the build and the include lines from the
# sources, and fails when a layer reaches one it may not.
set(TOLIX_PUBLIC_INCLUDE_DIR ${PROJECT_SOURCE_DIR}/include)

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

tolix_include_dir(core optics jitter)
tolix_include_dir(surface surface)
tolix_include_dir(fp_state fp_state)
tolix_include_dir(export export)
tolix_include_dir(host_records hostside/records)
tolix_include_dir(hostside hostside)
tolix_include_dir(preview tools/preview)
tolix_include_dir(pupils tools/pupils)
tolix_include_dir(pupil_view tools/pupil_view)
tolix_include_dir(web web)
tolix_include_dir(python_door python/door)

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
