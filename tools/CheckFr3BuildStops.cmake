# tolvane-fr3 build of a report whose rows never end stops on SIGINT: the
# build fails with "the build was stopped", writes no prepared report and
# leaves no temporary file of swapped pages. A user data set that nothing
# answers gives no rows, and the tool says so. A wide cross table stops at
# once on SIGTERM; a memo too long to lay out is built cut, with the
# message the page gives; a template whose reference the load refused
# fails to build; a report whose event keeps lists until the memory runs
# out fails with the message, never with an abort. A signal while the
# finished report is being written stops the run too, and so does either
# while a window the script shows waits for an answer.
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

# A stop is seen within a second whatever the build does: a row of a cross
# table of 100,000 columns is written in thousands of parts (SIGTERM after
# 5 s ended it 28 s later). The bound here is generous.
file(WRITE ${WORK}/cross.fr3 [=[<?xml version="1.0" encoding="utf-8"?>
<TfrxReport Version="3.20">
  <TfrxReportPage Name="Page1" PaperWidth="210" PaperHeight="297" PaperSize="9" LeftMargin="10" RightMargin="10" TopMargin="10" BottomMargin="10">
    <TfrxMasterData Name="MasterData1" Width="718" Height="20" RowCount="100000">
      <TfrxMemoView Name="X1" Left="100" Width="50" Height="20" Text="[Line]"/>
    </TfrxMasterData>
    <TfrxHeader Name="VH" Width="90" Height="100" Vertical="True"/>
    <TfrxMasterData Name="VMD" Left="100" Width="50" Height="100" RowCount="100000" Vertical="True"/>
  </TfrxReportPage>
</TfrxReport>
]=])
execute_process(COMMAND ${TIMEOUT} --foreground -s TERM 5 ${TOOL} build ${WORK}/cross.fr3 -o ${WORK}/cross.fp3
                RESULT_VARIABLE rc ERROR_VARIABLE err TIMEOUT 12)
if(NOT err MATCHES "cross.fr3: the build was stopped" OR EXISTS ${WORK}/cross.fp3)
  message(FATAL_ERROR "tolvane-fr3 build of a wide cross table stopped by SIGTERM: status ${rc}: ${err}")
endif()

# A memo's text longer than can be laid out is built cut, and said so in
# the words drawing the page says it (the build copied the whole text four
# times: a memo of 100 MB stopped 70 s late).
string(REPEAT "ab " 700000 long)
file(WRITE ${WORK}/long.fr3 "<?xml version=\"1.0\" encoding=\"utf-8\"?><TfrxReport><TfrxReportPage Name=\"Page1\">"
           "<TfrxReportTitle Name=\"T\" Width=\"700\" Height=\"100\"><TfrxMemoView Name=\"M\" Width=\"700\" Height=\"20\" "
           "Text=\"${long}\"/></TfrxReportTitle></TfrxReportPage></TfrxReport>")
set(cut "Текст об'єкта M задовгий \\(2100002 знаків\\): розміщуються лише перші 1048576")
execute_process(COMMAND ${TOOL} page ${WORK}/long.fr3 ${WORK}/long.png RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT err MATCHES "${cut}")
  message(FATAL_ERROR "tolvane-fr3 page of a memo too long to lay out: status ${rc}: ${err}")
endif()
execute_process(COMMAND ${TOOL} build ${WORK}/long.fr3 -o ${WORK}/long.fp3 RESULT_VARIABLE rc ERROR_VARIABLE err
                TIMEOUT 60)
if(NOT rc EQUAL 1 OR NOT err MATCHES "${cut}")
  message(FATAL_ERROR "tolvane-fr3 build of a memo too long to lay out: status ${rc}: ${err}")
endif()

# A child band whose child is a data band: the band and the property are
# named, and the build fails (it said only that a class cast was invalid,
# and exited 0).
file(WRITE ${WORK}/child.fr3 [=[<?xml version="1.0" encoding="utf-8"?>
<TfrxReport Version="3.20">
  <TfrxReportPage Name="Page1">
    <TfrxMasterData Name="MasterData1" Top="40" Width="718" Height="20" RowCount="3" Child="Child1"/>
    <TfrxChild Name="Child1" Top="80" Width="718" Height="20" Child="MasterData1"/>
  </TfrxReportPage>
</TfrxReport>
]=])
execute_process(COMMAND ${TOOL} build ${WORK}/child.fr3 -o ${WORK}/child.fp3 RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 1 OR NOT err MATCHES "Властивість Child1.Child не може посилатися на MasterData1" OR EXISTS ${WORK}/child.fp3)
  message(FATAL_ERROR "tolvane-fr3 build of a child band whose child is a data band: status ${rc}: ${err}")
endif()

# A signal while the finished report is being written stops the run as
# well: it fails and leaves no file (the signal was taken only once the
# file was in its place, and the run exited 0). The writing has begun once
# the tool holds a file open in the output folder (unnamed until it is in
# its place); the rows make it last a good part of a second.
file(MAKE_DIRECTORY ${WORK}/saving)
file(WRITE ${WORK}/rows.fr3 [=[<?xml version="1.0" encoding="utf-8"?>
<TfrxReport Version="3.20" EngineOptions.TempDir="TEMPDIR">
  <TfrxReportPage Name="Page1" PaperWidth="210" PaperHeight="297" PaperSize="9" LeftMargin="10" RightMargin="10" TopMargin="10" BottomMargin="10">
    <TfrxMasterData Name="MD" Width="718" Height="2" RowCount="100000">
      <TfrxMemoView Name="M1" Width="100" Height="2" Text="[Line]"/>
      <TfrxMemoView Name="M2" Left="100" Width="100" Height="2" Text="x [Line#]"/>
    </TfrxMasterData>
  </TfrxReportPage>
</TfrxReport>
]=])
file(READ ${WORK}/rows.fr3 text)
string(REPLACE "TEMPDIR" "${WORK}/temp" text "${text}")
file(WRITE ${WORK}/rows.fr3 "${text}")
# A loaded machine can let the writing pass between two looks, or the
# signal come once the file is in its place (the run is then done: exit 0
# with the whole file and nothing beside it). Such a run is tried again; a
# run the signal stopped must fail and leave nothing, and one try at least
# must be stopped mid-work.
execute_process(COMMAND bash -c [=[
for try in $(seq 1 10); do
  "$1" build "$2" -o "$3/rows.fp3" & pid=$!
  signalled=
  while kill -0 $pid 2>/dev/null; do
    if ls -l /proc/$pid/fd 2>/dev/null | grep -q " $3/"; then
      kill -TERM $pid
      signalled=1
      break
    fi
    sleep 0.01
  done
  wait $pid
  rc=$?
  left=$(ls -A "$3")
  if [ -n "$signalled" ] && [ $rc -ne 0 ]; then
    echo "stopped on try $try"
    exit $rc
  fi
  if [ $rc -ne 0 ] || [ "$left" != rows.fp3 ]; then
    echo "try $try: status $rc, left: $left"
    exit 1
  fi
  rm -f "$3/rows.fp3"
done
echo "no try was stopped while writing"
exit 1
]=] check ${TOOL} ${WORK}/rows.fr3 ${WORK}/saving
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 240)
file(GLOB left ${WORK}/saving/*)
if(NOT out MATCHES "^stopped on try" OR NOT err MATCHES "rows.fr3: the build was stopped\n$" OR left)
  message(FATAL_ERROR "tolvane-fr3 build stopped by SIGTERM while writing: status ${rc}: ${out} ${err}; left: ${left}")
endif()

# String lists kept in a list in a band's event until the memory runs out,
# under a bound of 400,000 KB: the script stops at its budget, the build
# fails with the message, and the tool ends by itself (it aborted at 7 of 10
# bounds).
file(WRITE ${WORK}/memory.fr3 [=[<?xml version="1.0" encoding="utf-8"?>
<TfrxReport Version="3.20" ScriptLanguage="PascalScript" ScriptText.Text="procedure RowBefore(Sender: TfrxComponent);&#13;&#10;var keep: TList; L: TStringList; i, j: Integer; s: String;&#13;&#10;begin&#13;&#10;  s := 'some text that is not short ';&#13;&#10;  s := s + s + s + s + s + s + s + s;&#13;&#10;  keep := TList.Create;&#13;&#10;  for i := 1 to 10000000 do begin&#13;&#10;    L := TStringList.Create;&#13;&#10;    for j := 1 to 20 do L.Add(s + IntToStr(j));&#13;&#10;    keep.Add(L);&#13;&#10;  end;&#13;&#10;  M1.Text := 'never';&#13;&#10;end;&#13;&#10;begin&#13;&#10;end.">
  <TfrxReportPage Name="Page1">
    <TfrxMasterData Name="MD1" Left="0" Top="0" Width="718" Height="20" RowCount="2" OnBeforePrint="RowBefore">
      <TfrxMemoView Name="M1" Left="0" Top="0" Width="700" Height="20" Text=""/>
    </TfrxMasterData>
  </TfrxReportPage>
</TfrxReport>
]=])
execute_process(COMMAND sh -c "ulimit -v 400000 && exec \"$0\" build \"$1\" -o \"$2\"" ${TOOL} ${WORK}/memory.fr3
                        ${WORK}/memory.fp3
                RESULT_VARIABLE rc ERROR_VARIABLE err TIMEOUT 120)
if(NOT rc EQUAL 1 OR NOT err MATCHES "tolvane-fr3: Недостаточно памяти\ntolvane-fr3: [^\n]*memory.fr3: the report was not built\n$"
   OR EXISTS ${WORK}/memory.fp3)
  message(FATAL_ERROR "tolvane-fr3 build of a report whose event takes all the memory: status ${rc}: ${err}")
endif()

# A window the report's script shows and waits on stops too, on a platform
# whose windows wait for a user none is there to be (Qt's minimal one): the
# time limit and SIGTERM closed no dialog, so the run waited on past both,
# until SIGKILL. A dialog waiting; one whose OnShow loops; one whose OnShow
# closes it, which ends the wait at once (its modal loop waited for it
# hidden).
set(platform "$ENV{QT_QPA_PLATFORM}")
set(ENV{QT_QPA_PLATFORM} minimal)
foreach(case wait spin close)
  if(case STREQUAL "wait")
    set(onshow "")
  elseif(case STREQUAL "spin")
    set(onshow "F.OnShow := 'OnShown';")
  else()
    set(onshow "F.OnShow := 'CloseOnShow';")
  endif()
  file(WRITE ${WORK}/${case}.fr3 "<?xml version=\"1.0\" encoding=\"utf-8\"?>
<TfrxReport Version=\"3.20\" ScriptLanguage=\"PascalScript\" OnRunDialogs=\"RunDlg\" ScriptText.Text=\"var F: TForm; E: TEdit; n: Integer;&#13;&#10;procedure OnShown(Sender: TObject);&#13;&#10;begin&#13;&#10;  while True do n := n + 1;&#13;&#10;end;&#13;&#10;procedure CloseOnShow(Sender: TObject);&#13;&#10;begin&#13;&#10;  F.ModalResult := mrOk;&#13;&#10;end;&#13;&#10;procedure RunDlg(var Result: Boolean);&#13;&#10;begin&#13;&#10;  F := TForm.Create(nil);&#13;&#10;  E := TEdit.Create(F); E.Parent := F;&#13;&#10;  ${onshow}&#13;&#10;  Result := F.ShowModal = mrOk;&#13;&#10;end;&#13;&#10;begin&#13;&#10;end.\">
<TfrxReportPage Name=\"Page1\"><TfrxReportTitle Name=\"RT\" Width=\"718\" Height=\"40\"><TfrxMemoView Name=\"T1\" Width=\"718\" Height=\"20\" Text=\"shown\"/></TfrxReportTitle></TfrxReportPage></TfrxReport>
")
  if(case STREQUAL "close")
    execute_process(COMMAND ${TOOL} build ${WORK}/close.fr3 -o ${WORK}/close.fp3 --time-limit 30
                    RESULT_VARIABLE rc ERROR_VARIABLE err TIMEOUT 25)
    if(NOT rc EQUAL 0 OR NOT EXISTS ${WORK}/close.fp3)
      message(FATAL_ERROR "tolvane-fr3 build of a dialog its OnShow closes: status ${rc}: ${err}")
    endif()
    continue()
  endif()
  execute_process(COMMAND ${TOOL} build ${WORK}/${case}.fr3 -o ${WORK}/${case}.fp3 --time-limit 2
                  RESULT_VARIABLE rc ERROR_VARIABLE err TIMEOUT 20)
  if(NOT err MATCHES "${case}.fr3: the build was stopped after 2 s \\(--time-limit\\)" OR EXISTS ${WORK}/${case}.fp3)
    message(FATAL_ERROR "tolvane-fr3 build of a script's dialog (${case}) past --time-limit: status ${rc}: ${err}")
  endif()
  execute_process(COMMAND ${TIMEOUT} --foreground -s TERM 2 ${TOOL} build ${WORK}/${case}.fr3 -o ${WORK}/${case}.fp3
                  RESULT_VARIABLE rc ERROR_VARIABLE err TIMEOUT 20)
  if(NOT err MATCHES "${case}.fr3: the build was stopped\n" OR EXISTS ${WORK}/${case}.fp3)
    message(FATAL_ERROR "tolvane-fr3 build of a script's dialog (${case}) and SIGTERM: status ${rc}: ${err}")
  endif()
endforeach()
set(ENV{QT_QPA_PLATFORM} "${platform}")
