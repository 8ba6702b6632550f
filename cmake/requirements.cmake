# tolix_missing(PART WHAT): PART of the build is asked for but cannot be made here, for WHAT
# is missing. Under CI (CI=true), which must build every part it asks for, the configure
# fails; anywhere else a status line says what is left out and what to install, and the
# caller leaves PART out. A part not asked for (TOLIX_PREVIEW, TOLIX_GUIDE, TOLIX_BENCHMARKS,
# TOLIX_PYTHON_PACKAGE, BUILD_TESTING) asks for nothing.
function(tolix_missing part what)
  if("$ENV{CI}" STREQUAL "true")
    message(FATAL_ERROR "${part} needs ${what}")
  endif()
  message(STATUS "${part} is not built: it needs ${what}")
endfunction()
