# tolvane-fr3 save reads a template and writes it as the report saves
# itself: the objects and lines read back the same, a second save writes the
# same bytes, and a template that does not close is refused with nothing
# written.
#   cmake -DTOOL=<tolvane-fr3> -DFIXTURE=<file.fr3> -DWORK=<folder> -P CheckFr3Save.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
execute_process(COMMAND ${TOOL} save ${FIXTURE} ${WORK}/once.fr3 RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "tolvane-fr3 save: status ${rc}: ${err}")
endif()
execute_process(COMMAND ${TOOL} save ${WORK}/once.fr3 ${WORK}/twice.fr3 RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "tolvane-fr3 save of its own file: status ${rc}: ${err}")
endif()
file(SHA256 ${WORK}/once.fr3 once)
file(SHA256 ${WORK}/twice.fr3 twice)
if(NOT once STREQUAL twice)
  message(FATAL_ERROR "a second save wrote other bytes: ${WORK}/once.fr3, ${WORK}/twice.fr3")
endif()
execute_process(COMMAND ${TOOL} dump ${FIXTURE} OUTPUT_VARIABLE read RESULT_VARIABLE rc)
execute_process(COMMAND ${TOOL} dump ${WORK}/once.fr3 OUTPUT_VARIABLE reread RESULT_VARIABLE rc2)
if(NOT rc EQUAL 0 OR NOT rc2 EQUAL 0 OR NOT read STREQUAL reread)
  message(FATAL_ERROR "the saved template reads otherwise:\n${read}\nsaved and read:\n${reread}")
endif()
# The lines as they must be: the trailing empty lines kept, the references
# as the characters they name.
string(CONCAT lines "      TfrxMemoView Trailing (0, 0, 300, 22)\n        | Площа\n        | \n        | \n"
                    "      TfrxMemoView References (0, 25, 300, 22)\n        | При Āx\n")
string(FIND "${reread}" "${lines}" at)
if(at LESS 0)
  message(FATAL_ERROR "the saved template's lines:\n${reread}")
endif()
# A comment that never closes swallows the rest: refused, nothing written.
file(WRITE ${WORK}/open.fr3 "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<TfrxReport>\r\n<!-- note --->\r\n"
                            "<TfrxReportPage Name=\"Page1\"/>\r\n</TfrxReport>\r\n")
execute_process(COMMAND ${TOOL} save ${WORK}/open.fr3 ${WORK}/open-saved.fr3 RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 1 OR NOT err MATCHES "Invalid file format" OR EXISTS ${WORK}/open-saved.fr3)
  message(FATAL_ERROR "tolvane-fr3 save of a template that does not close: status ${rc}: ${err}")
endif()
execute_process(COMMAND ${TOOL} save ${FIXTURE} RESULT_VARIABLE rc ERROR_QUIET)
if(NOT rc EQUAL 2)
  message(FATAL_ERROR "tolvane-fr3 save without OUT: status ${rc}")
endif()
# Saved over itself: a template read whole is written in the report's form;
# one whose reading skipped an element of a class the library does not know
# is left byte for byte as it was (the element is in that file alone).
file(COPY_FILE ${WORK}/once.fr3 ${WORK}/self.fr3)
execute_process(COMMAND ${TOOL} save ${WORK}/self.fr3 ${WORK}/self.fr3 RESULT_VARIABLE rc ERROR_VARIABLE err)
file(SHA256 ${WORK}/self.fr3 self)
if(NOT rc EQUAL 0 OR NOT self STREQUAL once)
  message(FATAL_ERROR "tolvane-fr3 save of a template over itself: status ${rc}: ${err}")
endif()
set(unknown "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<TfrxReport>\r\n<TfrxReportPage Name=\"Page1\">\r\n"
            "<TfrxNoSuchView Name=\"Stamp1\" Left=\"10\"/>\r\n</TfrxReportPage>\r\n</TfrxReport>\r\n")
file(WRITE ${WORK}/unknown.fr3 "${unknown}")
file(SHA256 ${WORK}/unknown.fr3 before)
foreach(out unknown.fr3 ./unknown.fr3 UNKNOWN.fr3)
  execute_process(COMMAND ${TOOL} save unknown.fr3 ${out} WORKING_DIRECTORY ${WORK}
                  RESULT_VARIABLE rc ERROR_VARIABLE err)
  file(SHA256 ${WORK}/unknown.fr3 after)
  if(NOT rc EQUAL 1 OR NOT err MATCHES "TfrxNoSuchView" OR NOT err MATCHES "not read whole" OR
     NOT after STREQUAL before OR EXISTS ${WORK}/UNKNOWN.fr3)
    message(FATAL_ERROR "tolvane-fr3 save over a template not read whole (${out}): status ${rc}: ${err}")
  endif()
endforeach()
execute_process(COMMAND ${TOOL} save unknown.fr3 other.fr3 WORKING_DIRECTORY ${WORK} RESULT_VARIABLE rc ERROR_QUIET)
if(NOT rc EQUAL 0 OR NOT EXISTS ${WORK}/other.fr3)
  message(FATAL_ERROR "tolvane-fr3 save of a template not read whole to another file: status ${rc}")
endif()
