# Runs spritegen on one malformed art file: it must fail and name the file and line.
#   cmake -DSPRITEGEN=... -DART=... -DOUT=... -DEXPECT=<regex> -P expect_fail.cmake
file(MAKE_DIRECTORY ${OUT})
execute_process(COMMAND ${SPRITEGEN} ${OUT} ${ART} RESULT_VARIABLE rc ERROR_VARIABLE err)
if(rc EQUAL 0)
  message(FATAL_ERROR "spritegen accepted ${ART}")
endif()
if(NOT err MATCHES "${EXPECT}")
  message(FATAL_ERROR "spritegen's message does not match '${EXPECT}':\n${err}")
endif()
file(GLOB written ${OUT}/*.png)
if(written)
  message(FATAL_ERROR "spritegen wrote ${written} despite the error")
endif()
