# Fails unless LIBRARY keeps its thread state in a TLS segment of its own and is not flagged
# STATIC_TLS: a library flagged so (initial-exec TLS) takes its block from the small surplus
# of static TLS that every such library in a process shares, and a host that loads it with
# dlopen after others have used that up gets "cannot allocate memory in static TLS block".
# -DREADELF=<readelf> -DLIBRARY=<the module>
execute_process(COMMAND ${READELF} -W -d -l ${LIBRARY} OUTPUT_VARIABLE tables RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${READELF} failed on ${LIBRARY}")
endif()
if(NOT tables MATCHES "\n *TLS ")
  message(FATAL_ERROR "${LIBRARY} has no TLS segment: where does a thread's state live?")
endif()
if(tables MATCHES "STATIC_TLS")
  message(FATAL_ERROR "${LIBRARY} is flagged STATIC_TLS (initial-exec TLS): a host that loads it with dlopen may fail")
endif()
message(STATUS "${LIBRARY}: a TLS segment, no STATIC_TLS flag")
