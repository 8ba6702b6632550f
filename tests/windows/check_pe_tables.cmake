# Fails unless the DLL exports exactly EXPORT and imports from nothing but KERNEL32 and
# msvcrt, as objdump -p reads its tables.
# Usage: cmake -DOBJDUMP=... -DDLL=... -DEXPORT=... -P check_pe_tables.cmake
execute_process(COMMAND ${OBJDUMP} -p ${DLL} OUTPUT_VARIABLE dump RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} -p ${DLL} failed")
endif()

# Export names: the rows after "[Ordinal/Name Pointer] Table", up to the blank line. The
# name is the last field of a row, whatever binutils prints before it: "[   0] name" up to
# 2.43, "[   0] +base[   1]  0000 name" from 2.44 on.
string(FIND "${dump}" "[Ordinal/Name Pointer] Table" at)
if(at EQUAL -1)
  message(FATAL_ERROR "${DLL} has no export name table")
endif()
string(SUBSTRING "${dump}" ${at} -1 rest)
# The table ends at the first blank line.
string(FIND "${rest}" "\n\n" end)
string(SUBSTRING "${rest}" 0 ${end} table)
# Brackets would upset CMake's lists: each row becomes "#" and its last field first.
string(REGEX REPLACE "\n[ \t]*\\[ *[0-9]+\\][^\n]*[] \t]([^] \t\n]+)[ \t]*" "\n#\\1" table "${table}")
string(REGEX MATCHALL "\n#[^\n]+" entries "${table}")
set(exports "")
foreach(entry IN LISTS entries)
  string(SUBSTRING "${entry}" 2 -1 name)
  list(APPEND exports "${name}")
endforeach()
if(NOT exports STREQUAL "${EXPORT}")
  message(FATAL_ERROR "${DLL} exports [${exports}]; expected exactly [${EXPORT}]")
endif()

string(REGEX MATCHALL "DLL Name: [^\n]+" lines "${dump}")
set(imports "")
foreach(line IN LISTS lines)
  string(SUBSTRING "${line}" 10 -1 name)
  string(TOLOWER "${name}" name)
  list(APPEND imports "${name}")
endforeach()
if(NOT imports)
  message(FATAL_ERROR "${DLL}: no import table found")
endif()
foreach(name IN LISTS imports)
  if(NOT name MATCHES "^(kernel32|msvcrt)\\.dll$")
    message(FATAL_ERROR "${DLL} imports [${imports}]; only kernel32.dll and msvcrt.dll are on every machine")
  endif()
endforeach()
message(STATUS "${DLL}: exports [${exports}], imports [${imports}]")
