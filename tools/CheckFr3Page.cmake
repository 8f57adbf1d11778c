# tolvane-fr3 page draws a template's page into a PNG of the page's size,
# and refuses a page the template does not have.
#   cmake -DTOOL=<tolvane-fr3> -DFIXTURE=<file.fr3> -DWORK=<dir> -P CheckFr3Page.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
execute_process(COMMAND ${TOOL} page ${FIXTURE} ${WORK}/page.png --scale 0.5
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT EXISTS ${WORK}/page.png)
  message(FATAL_ERROR "tolvane-fr3 page: status ${rc}: ${err}")
endif()
# The PNG header holds the size: A4 at half the scale is 397 x 562.
file(READ ${WORK}/page.png header LIMIT 24 HEX)
string(SUBSTRING "${header}" 32 16 size)
if(NOT size STREQUAL "0000018d00000232")
  message(FATAL_ERROR "tolvane-fr3 page: the picture is not 397 x 562: ${size}")
endif()
execute_process(COMMAND ${TOOL} page ${FIXTURE} ${WORK}/none.png --page 2 RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 1 OR NOT err MATCHES "no report page 2")
  message(FATAL_ERROR "tolvane-fr3 page --page 2: status ${rc}: ${err}")
endif()
