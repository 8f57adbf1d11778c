# tolvane-fr3 build of a report whose rows never end stops on SIGINT: the
# build fails with "the build was stopped", writes no prepared report and
# leaves no temporary file of swapped pages. A user data set that nothing
# answers gives no rows, and the tool says so.
#   cmake -DTOOL=<tolvane-fr3> -DWORK=<dir> -P CheckFr3BuildStops.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/temp)
find_program(TIMEOUT timeout REQUIRED)
file(WRITE ${WORK}/endless.fr3 [=[<?xml version="1.0" encoding="utf-8"?>
<TfrxReport Version="3.20" ScriptLanguage="PascalScript" EngineOptions.TempDir="TEMPDIR">
  <TfrxReportPage Name="Page1">
    <TfrxMasterData Name="MD" Left="0" Top="40" Width="718" Height="20" RowCount="1000000000">
      <TfrxMemoView Name="Memo1" Left="0" Top="0" Width="400" Height="20" Text="[Line]"/>
    </TfrxMasterData>
  </TfrxReportPage>
</TfrxReport>
]=])
file(READ ${WORK}/endless.fr3 text)
string(REPLACE "TEMPDIR" "${WORK}/temp" text "${text}")
file(WRITE ${WORK}/endless.fr3 "${text}")
# timeout sends its signal to the command alone only in the foreground mode
# (otherwise to its process group too: a second signal ends the tool at once).
execute_process(COMMAND ${TIMEOUT} --foreground -s INT 3 ${TOOL} build ${WORK}/endless.fr3 -o ${WORK}/endless.fp3
                RESULT_VARIABLE rc ERROR_VARIABLE err)
file(GLOB left ${WORK}/temp/*)
if(NOT err MATCHES "endless.fr3: the build was stopped" OR EXISTS ${WORK}/endless.fp3 OR left)
  message(FATAL_ERROR "tolvane-fr3 build stopped by SIGINT: status ${rc}: ${err}; left: ${left}")
endif()

file(WRITE ${WORK}/user.fr3 [=[<?xml version="1.0" encoding="utf-8"?>
<TfrxReport Name="" PropData="08446174617365747301010C0C00000020446174615365743D225522000000095661726961626C65730100055374796C650100">
  <TfrxReportPage Name="Page1">
    <TfrxMasterData Name="MasterData1" Height="20" DataSet="U">
      <TfrxMemoView Name="Memo1" Width="100" Height="18" Text="row [Line]"/>
    </TfrxMasterData>
  </TfrxReportPage>
  <TfrxUserDataSet Name="U" UserName="U" Fields.Text="A"/>
</TfrxReport>
]=])
execute_process(COMMAND ${TIMEOUT} 60 ${TOOL} build ${WORK}/user.fr3 -o ${WORK}/user.fp3
                RESULT_VARIABLE rc ERROR_VARIABLE err)
execute_process(COMMAND ${TOOL} pages ${WORK}/user.fp3 OUTPUT_VARIABLE out)
if(NOT rc EQUAL 0 OR NOT err MATCHES "the data set \"U\" gives no rows: nothing answers its end of data"
   OR out MATCHES "row")
  message(FATAL_ERROR "tolvane-fr3 build over a user data set nothing answers: status ${rc}: ${err}\n${out}")
endif()
