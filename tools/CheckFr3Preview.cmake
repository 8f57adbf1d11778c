# tolvane-fr3 preview opens a prepared report in the preview window, writes
# a 1000 x 800 picture as it opened and one after each action, pictures the
# page-settings window, shows the no-printers message for print, and refuses
# an unknown action and a pointer place that is none.
#   cmake -DTOOL=<tolvane-fr3> -DFIXTURE=<file.fp3> -DWORK=<dir> -P CheckFr3Preview.cmake
file(REMOVE_RECURSE ${WORK})
execute_process(COMMAND ${TOOL} preview ${FIXTURE} --shots ${WORK}
                        --actions "wholepage,pagewidth,twopages,zoom=150%,page=2,find=Третья,f3,print,pagesettings"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "tolvane-fr3 preview: status ${rc}: ${err}")
endif()
file(GLOB shots ${WORK}/*.png)
list(LENGTH shots count)
if(NOT count EQUAL 11 OR NOT EXISTS ${WORK}/00-open.png OR NOT EXISTS ${WORK}/08-print.png
   OR NOT EXISTS ${WORK}/09-pagesettings-window.png OR NOT EXISTS ${WORK}/10-pagesettings.png)
  message(FATAL_ERROR "tolvane-fr3 preview: ${count} pictures:\n${out}")
endif()
file(READ ${WORK}/09-pagesettings-window.png header LIMIT 8 HEX)
if(NOT header STREQUAL "89504e470d0a1a0a")
  message(FATAL_ERROR "tolvane-fr3 preview: the page-settings picture is no PNG: ${header}")
endif()
file(READ ${WORK}/04-zoom_150_.png header LIMIT 24 HEX)
string(SUBSTRING "${header}" 32 16 size)
if(NOT size STREQUAL "000003e800000320")
  message(FATAL_ERROR "tolvane-fr3 preview: the picture is not 1000 x 800: ${size}")
endif()
if(NOT err MATCHES "принтер")
  message(FATAL_ERROR "tolvane-fr3 preview: no message for print without printers:\n${err}")
endif()
execute_process(COMMAND ${TOOL} preview ${FIXTURE} --shots ${WORK} --actions "spin"
                RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 2 OR NOT err MATCHES "unknown action")
  message(FATAL_ERROR "tolvane-fr3 preview --actions spin: status ${rc}: ${err}")
endif()
execute_process(COMMAND ${TOOL} preview ${FIXTURE} --shots ${WORK} --actions "pointer=10:x"
                RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 2 OR NOT err MATCHES "X:Y")
  message(FATAL_ERROR "tolvane-fr3 preview --actions pointer=10:x: status ${rc}: ${err}")
endif()
