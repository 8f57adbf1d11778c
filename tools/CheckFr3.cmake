# tolvane-fr3 dump prints the fixture's objects and error lines as expected,
# and refuses a file that is no template.
#   cmake -DTOOL=<tolvane-fr3> -DFIXTURE=<file.fr3> -DEXPECTED=<file> -P CheckFr3.cmake
execute_process(COMMAND ${TOOL} dump ${FIXTURE} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "tolvane-fr3 dump: status ${rc}: ${err}")
endif()
file(READ ${EXPECTED} expected)
if(NOT out STREQUAL expected)
  message(FATAL_ERROR "tolvane-fr3 dump printed:\n${out}\nexpected:\n${expected}")
endif()
execute_process(COMMAND ${TOOL} dump ${EXPECTED} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 1 OR NOT err MATCHES "Invalid file format")
  message(FATAL_ERROR "tolvane-fr3 dump of a text file: status ${rc}: ${err}")
endif()
