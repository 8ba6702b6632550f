# Include directories made of links into the source tree, one per layer, so that what a
# target can include is what its layer may use (an #include "surface/..." in optics/ does not
# compile):
#
#   TOLIX_CORE_INCLUDE_DIR     optics/ and jitter/: the pure core
#   TOLIX_SURFACE_INCLUDE_DIR  surface/: the requests on the host's records
#   TOLIX_MODULE_INCLUDE_DIR   surface/host_records.h and surface/surface_export.h: what a
#                              host includes
#   TOLIX_EXPORT_INCLUDE_DIR   export/: the export and the platform files around it
#   TOLIX_HOST_INCLUDE_DIR     hostcheck/record_bytes.h: a host's side of the records
#   TOLIX_HOSTCHECK_INCLUDE_DIR  hostcheck/: the host's-eye checks of single calls
set(TOLIX_CORE_INCLUDE_DIR ${PROJECT_BINARY_DIR}/include/core)
set(TOLIX_SURFACE_INCLUDE_DIR ${PROJECT_BINARY_DIR}/include/surface)
set(TOLIX_MODULE_INCLUDE_DIR ${PROJECT_BINARY_DIR}/include/module)
set(TOLIX_EXPORT_INCLUDE_DIR ${PROJECT_BINARY_DIR}/include/export)
set(TOLIX_HOST_INCLUDE_DIR ${PROJECT_BINARY_DIR}/include/host)
set(TOLIX_HOSTCHECK_INCLUDE_DIR ${PROJECT_BINARY_DIR}/include/hostcheck)

function(tolix_link_into dir name target)
  file(MAKE_DIRECTORY ${dir})
  if(NOT EXISTS ${dir}/${name})
    file(CREATE_LINK ${target} ${dir}/${name} SYMBOLIC)
  endif()
endfunction()

tolix_link_into(${TOLIX_CORE_INCLUDE_DIR} optics ${PROJECT_SOURCE_DIR}/optics)
tolix_link_into(${TOLIX_CORE_INCLUDE_DIR} jitter ${PROJECT_SOURCE_DIR}/jitter)
tolix_link_into(${TOLIX_SURFACE_INCLUDE_DIR} surface ${PROJECT_SOURCE_DIR}/surface)
tolix_link_into(${TOLIX_EXPORT_INCLUDE_DIR} export ${PROJECT_SOURCE_DIR}/export)
tolix_link_into(${TOLIX_MODULE_INCLUDE_DIR}/surface host_records.h ${PROJECT_SOURCE_DIR}/surface/host_records.h)
tolix_link_into(${TOLIX_MODULE_INCLUDE_DIR}/surface surface_export.h ${PROJECT_SOURCE_DIR}/surface/surface_export.h)
tolix_link_into(${TOLIX_HOST_INCLUDE_DIR}/hostcheck record_bytes.h ${PROJECT_SOURCE_DIR}/hostcheck/record_bytes.h)
tolix_link_into(${TOLIX_HOSTCHECK_INCLUDE_DIR} hostcheck ${PROJECT_SOURCE_DIR}/hostcheck)
