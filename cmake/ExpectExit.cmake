# cmake -DPROGRAM=p -DARGS="a;b" -DEXPECT=N -P ExpectExit.cmake: fails unless the program exits with N.
execute_process(COMMAND ${PROGRAM} ${ARGS} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc STREQUAL "${EXPECT}")
  message(FATAL_ERROR "exit status ${rc}, expected ${EXPECT}\n${out}\n${err}")
endif()
