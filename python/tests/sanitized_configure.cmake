# The package in a build whose flags sanitize: the asan preset's own flags with the package's
# default (AUTO) configure, say the package is left out and write no step that would load the
# sanitized extension; with ON the configure stops and names the option.
#
#   cmake -DSOURCE=<source tree> -DBUILD=<a folder of the test's own> -P sanitized_configure.cmake
foreach(variable SOURCE BUILD)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "sanitized_configure.cmake needs -D${variable}=...")
  endif()
endforeach()

function(configure package)
  file(REMOVE_RECURSE "${BUILD}")
  execute_process(COMMAND ${CMAKE_COMMAND} --preset asan -B "${BUILD}" -DTOLIX_PYTHON_PACKAGE=${package}
                  WORKING_DIRECTORY "${SOURCE}" RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(rc "${rc}" PARENT_SCOPE)
  set(out "${out}${err}" PARENT_SCOPE)
endfunction()

configure(AUTO)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the asan preset's flags with TOLIX_PYTHON_PACKAGE=AUTO did not configure (${rc}):\n${out}")
endif()
if(NOT out MATCHES "the Python package is not built: the compiler flags sanitize \\(-fsanitize=address,undefined\\)")
  message(FATAL_ERROR "no status line says the package is left out:\n${out}")
endif()
file(READ "${BUILD}/build.ninja" rules)
foreach(step make_pupils_stub python/tolix/)
  string(FIND "${rules}" "${step}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "the build still makes ${step}")
  endif()
endforeach()
# The rest of the build is there.
if(NOT rules MATCHES "tolix-preview")
  message(FATAL_ERROR "the build lost more than the package: no tolix-preview")
endif()

configure(ON)
if(rc EQUAL 0)
  message(FATAL_ERROR "TOLIX_PYTHON_PACKAGE=ON with sanitizing flags configured")
endif()
if(NOT out MATCHES "TOLIX_PYTHON_PACKAGE=ON: the compiler flags sanitize")
  message(FATAL_ERROR "the refusal does not name the option:\n${out}")
endif()
file(REMOVE_RECURSE "${BUILD}")
