# cmake -DPROGRAM=p -DARGS="a;b" -DEXPECT=N [-DMATCH=text] [-DRUNNER=wine-run.sh] -P ExpectExit.cmake:
# fails unless the program exits with N (and, when given, prints MATCH). RUNNER runs a program
# of a cross-build (the Windows build's under wine).
execute_process(COMMAND ${RUNNER} ${PROGRAM} ${ARGS} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc STREQUAL "${EXPECT}")
  message(FATAL_ERROR "exit status ${rc}, expected ${EXPECT}\n${out}\n${err}")
endif()
if(DEFINED MATCH AND NOT "${out}${err}" MATCHES "${MATCH}")
  message(FATAL_ERROR "the output lacks '${MATCH}'\n${out}\n${err}")
endif()
