# Runs the soak with a planted leak: it must fail on memory alone, with exit status 1.
#   cmake -DSOAK=<soak> -DARGS=<options;...> -P expect_leak.cmake
execute_process(COMMAND ${SOAK} ${ARGS} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
message("${out}${err}")
if(NOT rc EQUAL 1)
  message(FATAL_ERROR "the soak with a planted leak ended with ${rc}, not 1")
endif()
if(NOT out MATCHES "verdict: FAIL \\(memory flat: no, data files valid: yes\\)")
  message(FATAL_ERROR "the soak with a planted leak did not fail on memory alone")
endif()
if(out MATCHES "did not play through|runs that never ended")
  message(FATAL_ERROR "the soak with a planted leak did not play its game-hours through")
endif()
