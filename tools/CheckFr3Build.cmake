# tolvane-fr3 build makes a prepared report of the fixture over the tables of
# a folder, whose pages are as expected; a file that is no template and a
# missing folder fail and leave the prepared report that was there as it was;
# a folder without the template's table builds and names the band left empty.
# A template whose script asks for its title in a window of its own builds
# with no display, the window answered as cancelled. A template whose script
# loops for ever, in its main program and in the procedure run when the build
# stops, is stopped at the time limit, and the prepared report stays as it was.
# A template with a password not given fails and writes nothing; one nested
# 2,000 deep builds, also on a stack of 1 MB, and dump and pages read it
# there. An output that names the template (by any path) is refused and the
# template stays as it was; a prepared report whose pages name a source page
# it lacks is refused naming the page.
#   cmake -DTOOL=<tolvane-fr3> -DFIXTURE=<file.fr3> -DDATA=<folder> -DEXPECTED=<file> -DFORM=<file.fr3>
#         -DLOOP=<file.fr3> -DWORK=<dir> -P CheckFr3Build.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
execute_process(COMMAND ${TOOL} build ${FIXTURE} -o ${WORK}/out.fp3 --data ${DATA}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT EXISTS ${WORK}/out.fp3)
  message(FATAL_ERROR "tolvane-fr3 build: status ${rc}: ${err}")
endif()
execute_process(COMMAND ${TOOL} pages ${WORK}/out.fp3 RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
file(READ ${EXPECTED} expected)
if(NOT rc EQUAL 0 OR NOT out STREQUAL expected)
  message(FATAL_ERROR "tolvane-fr3 pages of the built report: status ${rc}: ${err}\n${out}\nexpected:\n${expected}")
endif()
file(READ ${WORK}/out.fp3 before HEX)
execute_process(COMMAND ${TOOL} build ${EXPECTED} -o ${WORK}/out.fp3 --data ${DATA}
                RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 1 OR NOT err MATCHES "Invalid file format")
  message(FATAL_ERROR "tolvane-fr3 build of a text file: status ${rc}: ${err}")
endif()
execute_process(COMMAND ${TOOL} build ${FIXTURE} -o ${WORK}/out.fp3 --data ${WORK}/none
                RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 1 OR NOT err MATCHES "no such folder")
  message(FATAL_ERROR "tolvane-fr3 build --data of a missing folder: status ${rc}: ${err}")
endif()
# A folder without the template's table: the build goes on and says which
# band has no data.
file(MAKE_DIRECTORY ${WORK}/empty)
execute_process(COMMAND ${TOOL} build ${FIXTURE} -o ${WORK}/empty.fp3 --data ${WORK}/empty
                RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT err MATCHES "the data band MasterData1: no data set \"parcels\" in the template or the folder")
  message(FATAL_ERROR "tolvane-fr3 build over a folder without its table: status ${rc}: ${err}")
endif()
file(READ ${WORK}/out.fp3 after HEX)
if(NOT before STREQUAL after)
  message(FATAL_ERROR "tolvane-fr3 build changed the prepared report on a failure")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY --unset=QT_QPA_PLATFORM
                        ${TOOL} build ${FORM} -o ${WORK}/form.fp3 RESULT_VARIABLE rc ERROR_VARIABLE err)
execute_process(COMMAND ${TOOL} pages ${WORK}/form.fp3 OUTPUT_VARIABLE out)
if(NOT rc EQUAL 0 OR NOT out STREQUAL "1 / TfrxPageHeader / 0 / none\n")
  message(FATAL_ERROR "tolvane-fr3 build of a template whose script makes a window: status ${rc}: ${err}\n${out}")
endif()
execute_process(COMMAND ${TOOL} build ${LOOP} -o ${WORK}/out.fp3 --time-limit 0.5
                RESULT_VARIABLE rc ERROR_VARIABLE err TIMEOUT 120)
file(READ ${WORK}/out.fp3 after HEX)
if(NOT rc EQUAL 1 OR NOT err MATCHES "the build was stopped after 0.5 s" OR NOT before STREQUAL after)
  message(FATAL_ERROR "tolvane-fr3 build --time-limit of a looping script: status ${rc}: ${err}")
endif()
execute_process(COMMAND ${TOOL} build ${LOOP} -o ${WORK}/out.fp3 --time-limit none RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 2 OR NOT err MATCHES "seconds above 0 expected after --time-limit")
  message(FATAL_ERROR "tolvane-fr3 build --time-limit none: status ${rc}: ${err}")
endif()
# A template with a password, given none (no display: the password window
# is answered as cancelled): it says why, fails and writes nothing, neither
# a new prepared report nor over an old one.
file(WRITE ${WORK}/locked.fr3 "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<TfrxReport ReportOptions.Password=\"WXY\">\r\n"
           "  <TfrxReportPage Name=\"Page1\"><TfrxPageHeader Name=\"PageHeader1\" Height=\"20\"/></TfrxReportPage>\r\n"
           "</TfrxReport>\r\n")
foreach(target locked.fp3 out.fp3)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY --unset=QT_QPA_PLATFORM
                          ${TOOL} build ${WORK}/locked.fr3 -o ${WORK}/${target} RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(NOT rc EQUAL 1 OR NOT err MATCHES "password")
    message(FATAL_ERROR "tolvane-fr3 build of a template with a password not given: status ${rc}: ${err}")
  endif()
endforeach()
if(EXISTS ${WORK}/locked.fp3)
  message(FATAL_ERROR "tolvane-fr3 build wrote a prepared report of a template whose password was not given")
endif()
file(READ ${WORK}/out.fp3 after HEX)
if(NOT before STREQUAL after)
  message(FATAL_ERROR "tolvane-fr3 build changed the prepared report when the password was not given")
endif()
# Text objects nested 2,000 deep build (the report saves itself first) and
# their prepared report reads back.
set(deep "")
foreach(i RANGE 1 2000)
  string(APPEND deep "<TfrxMemoView Name=\"M${i}\">")
endforeach()
string(REPEAT "</TfrxMemoView>" 2000 close)
file(WRITE ${WORK}/deep.fr3 "<?xml version=\"1.0\" encoding=\"utf-8\"?><TfrxReport><TfrxReportPage Name=\"Page1\">"
           "${deep}${close}</TfrxReportPage></TfrxReport>")
execute_process(COMMAND ${TOOL} build ${WORK}/deep.fr3 -o ${WORK}/deep.fp3 RESULT_VARIABLE rc ERROR_VARIABLE err)
execute_process(COMMAND ${TOOL} pages ${WORK}/deep.fp3 RESULT_VARIABLE pagesRc OUTPUT_VARIABLE out ERROR_VARIABLE pagesErr)
if(NOT rc EQUAL 0 OR NOT pagesRc EQUAL 0 OR NOT out MATCHES "^1 / TfrxNullBand")
  message(FATAL_ERROR "tolvane-fr3 build of a template 2,000 levels deep: status ${rc} ${pagesRc}: ${err}${pagesErr}")
endif()
# The writer of the prepared pages and dump walked the objects by recursion
# (a 1 MB stack ended them with SIGSEGV). SMALL_STACK: the stack in KB.
if(NOT SMALL_STACK)
  set(SMALL_STACK 1024)
endif()
set(small sh -c "ulimit -s ${SMALL_STACK} && exec \"$@\"" sh ${TOOL})
execute_process(COMMAND ${small} build ${WORK}/deep.fr3 -o ${WORK}/deep-small.fp3 RESULT_VARIABLE rc ERROR_VARIABLE err)
execute_process(COMMAND ${small} pages ${WORK}/deep-small.fp3 RESULT_VARIABLE pagesRc OUTPUT_VARIABLE out
                ERROR_VARIABLE pagesErr)
execute_process(COMMAND ${small} dump ${WORK}/deep.fr3 RESULT_VARIABLE dumpRc OUTPUT_VARIABLE dumped ERROR_VARIABLE dumpErr)
if(NOT rc EQUAL 0 OR NOT pagesRc EQUAL 0 OR NOT out MATCHES "^1 / TfrxNullBand" OR NOT dumpRc EQUAL 0
   OR NOT dumped MATCHES "\n +TfrxMemoView M2000 ")
  message(FATAL_ERROR "tolvane-fr3 on a stack of ${SMALL_STACK} KB, a template 2,000 levels deep: status ${rc} ${pagesRc} ${dumpRc}: "
                      "${err}${pagesErr}${dumpErr}")
endif()

# The output named as the template itself, by another path or through a
# link: a slip of one letter wrote the prepared report over the template.
file(MAKE_DIRECTORY ${WORK}/same)
file(COPY ${FIXTURE} DESTINATION ${WORK}/same)
get_filename_component(name ${FIXTURE} NAME)
set(template ${WORK}/same/${name})
file(CREATE_LINK ${template} ${WORK}/same/link.fr3 SYMBOLIC)
file(READ ${template} kept HEX)
foreach(out ${template} ${WORK}/same/./${name} ${WORK}/same/link.fr3)
  execute_process(COMMAND ${TOOL} build ${template} -o ${out} --data ${DATA} RESULT_VARIABLE rc ERROR_VARIABLE err)
  file(READ ${template} now HEX)
  if(NOT rc EQUAL 2 OR NOT err MATCHES "the prepared report would replace the template" OR NOT now STREQUAL kept)
    message(FATAL_ERROR "tolvane-fr3 build -o ${out}: status ${rc}: ${err}")
  endif()
endforeach()
# The template typed in other letters or with a backslash, as the loader
# finds it, and written out under its own name; or the output so typed:
# the check compared the names as typed and the template was replaced.
string(TOUPPER ${name} upper)
foreach(pair "${WORK}/same/${upper}|${template}" "${WORK}/same\\${name}|${template}"
             "${template}|${WORK}/same/${upper}")
  string(REPLACE "|" ";" pair "${pair}")
  list(GET pair 0 in)
  list(GET pair 1 out)
  execute_process(COMMAND ${TOOL} build ${in} -o ${out} --data ${DATA} RESULT_VARIABLE rc ERROR_VARIABLE err)
  file(READ ${template} now HEX)
  file(GLOB written ${WORK}/same/*)
  list(LENGTH written files)
  if(NOT rc EQUAL 2 OR NOT err MATCHES "the prepared report would replace the template" OR NOT now STREQUAL kept
     OR NOT files EQUAL 2)
    message(FATAL_ERROR "tolvane-fr3 build ${in} -o ${out}: status ${rc}, ${files} files: ${err}")
  endif()
endforeach()

# A prepared report without the source page its page is made of.
file(WRITE ${WORK}/nosource.fp3 "<?xml version=\"1.0\" encoding=\"utf-8\"?><preparedreport><previewpages><page0>"
           "<b1 t=\"0\"/></page0></previewpages></preparedreport>")
execute_process(COMMAND ${TOOL} pages ${WORK}/nosource.fp3 RESULT_VARIABLE pagesRc ERROR_VARIABLE pagesErr)
execute_process(COMMAND ${TOOL} rtf ${WORK}/nosource.fp3 -o ${WORK}/nosource.rtf RESULT_VARIABLE rtfRc
                ERROR_VARIABLE rtfErr)
set(said "nosource.fp3: Готовий звіт пошкоджений: його сторінка 1 \\(«page0»\\)")
if(NOT pagesRc EQUAL 1 OR NOT rtfRc EQUAL 1 OR NOT pagesErr MATCHES "${said}" OR NOT rtfErr MATCHES "${said}"
   OR EXISTS ${WORK}/nosource.rtf)
  message(FATAL_ERROR "tolvane-fr3 pages and rtf of a prepared report without its source page: status ${pagesRc} "
                      "${rtfRc}: ${pagesErr}${rtfErr}")
endif()
