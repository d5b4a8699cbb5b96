# cmake -DPROGRAM=p -DARGS="a;b" -DEXPECT=N [-DMATCH=text] -P ExpectExit.cmake:
# fails unless the program exits with N (and, when given, prints MATCH).
execute_process(COMMAND ${PROGRAM} ${ARGS} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc STREQUAL "${EXPECT}")
  message(FATAL_ERROR "exit status ${rc}, expected ${EXPECT}\n${out}\n${err}")
endif()
if(DEFINED MATCH AND NOT "${out}${err}" MATCHES "${MATCH}")
  message(FATAL_ERROR "the output lacks '${MATCH}'\n${out}\n${err}")
endif()
