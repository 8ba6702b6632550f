# The object compiled with -mavx2 defines no code that a portable object could define too:
# no inline function and no template for plain doubles, only its entry points and what
# is made for four lanes (mangled "Dv4_d"). Otherwise the linker might keep the AVX2 copy of
# such a function for every caller, and a processor without AVX2 would meet its instructions.
# -DNM=<nm> -DOBJECTS=<the core's objects, ;-separated>
set(checked 0)
foreach(object IN LISTS OBJECTS)
  if(NOT object MATCHES "avx2")
    continue()
  endif()
  math(EXPR checked "${checked} + 1")
  execute_process(COMMAND ${NM} --defined-only ${object}
    OUTPUT_VARIABLE symbols RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${NM} failed on ${object}")
  endif()
  string(REPLACE "\n" ";" symbols "${symbols}")
  foreach(line IN LISTS symbols)
    # Code with global or weak linkage; local code cannot stand in for anything, and shared
    # data (an inline constant) has the same bytes whatever the instruction set.
    if(line MATCHES "^[0-9a-fA-F]* [TWi] (.*)$")
      set(name "${CMAKE_MATCH_1}")
      if(NOT name MATCHES "(intersect_avx2|trace_avx2|prepare_rows_avx2|Dv4_d)")
        message(SEND_ERROR "${object} defines ${name}, which a portable object may define too")
      endif()
    endif()
  endforeach()
endforeach()
if(checked EQUAL 0)
  message(FATAL_ERROR "no AVX2 object among ${OBJECTS}")
endif()
