# Fails if the core of the 32-bit DLL does any double arithmetic on the x87 unit, whose
# extended precision would round differently from SSE2. Moves (fld, fstp) that the 32-bit
# calling convention uses to return a double are exact and allowed.
# Usage: cmake -DOBJDUMP=... -DLIBRARY=... -P check_sse2_arithmetic.cmake
execute_process(COMMAND ${OBJDUMP} -d --no-show-raw-insn ${LIBRARY} OUTPUT_VARIABLE dump RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR NOT dump MATCHES "file format pe-i386")
  message(FATAL_ERROR "${OBJDUMP} -d ${LIBRARY} failed, or the library is not 32-bit x86")
endif()
set(x87_rounding "f(i?add|addp|i?sub|subp|i?subr|subrp|i?mul|mulp|i?div|divp|i?divr|divrp|sqrt|sin|cos|sincos|ptan|patan|prem1?|scale|2xm1|yl2x|yl2xp1|rndint)[slqt]?")
string(REGEX MATCHALL "\t${x87_rounding}( [^\n]*)?\n" found "${dump}")
if(found)
  list(LENGTH found count)
  list(GET found 0 first)
  string(STRIP "${first}" first)
  message(FATAL_ERROR "${LIBRARY}: ${count} x87 arithmetic instructions, the first: ${first}")
endif()
message(STATUS "${LIBRARY}: no x87 arithmetic")
