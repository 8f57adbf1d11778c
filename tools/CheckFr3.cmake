# tolvane-fr3 dump prints the fixture's objects and error lines as expected,
# and refuses a file that is no template.
#   cmake -DTOOL=<tolvane-fr3> -DFIXTURE=<file.fr3> -DEXPECTED=<file> [-DMODE=pages] -P CheckFr3.cmake
# (MODE pages: the same for a prepared report's pages.)
if(NOT MODE)
  set(MODE dump)
endif()
execute_process(COMMAND ${TOOL} ${MODE} ${FIXTURE} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "tolvane-fr3 ${MODE}: status ${rc}: ${err}")
endif()
file(READ ${EXPECTED} expected)
if(NOT out STREQUAL expected)
  message(FATAL_ERROR "tolvane-fr3 ${MODE} printed:\n${out}\nexpected:\n${expected}")
endif()
execute_process(COMMAND ${TOOL} ${MODE} ${EXPECTED} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 1 OR NOT err MATCHES "Invalid file format")
  message(FATAL_ERROR "tolvane-fr3 ${MODE} of a text file: status ${rc}: ${err}")
endif()
