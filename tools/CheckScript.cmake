# tolvane-script: the intermediate program of the worked example byte for
# byte and of every language's golden script, an error as "line:col:
# message" with status 1, and an unknown language refused; the same program
# run in the four languages prints the same text, an error while running
# prints its message with status 2, and so does a loop or a long library
# call stopped at the time limit, and a script past its memory (status 1 for
# one too large to read or compile).
# -DTOOL=<tolvane-script> -DGOLDEN=<tests/script/golden>
# -DPROGRAMS=<tests/script/programs> -DWORK=<scratch folder>
function(expectIL language source golden)
  execute_process(COMMAND ${TOOL} --language ${language} --il ${GOLDEN}/${source}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  file(READ ${GOLDEN}/${golden} expected)
  if(NOT rc EQUAL 0 OR NOT out STREQUAL expected)
    message(FATAL_ERROR "${source}: status ${rc}, errors: ${err}\n${out}")
  endif()
endfunction()
execute_process(COMMAND ${TOOL} --il ${GOLDEN}/example.pas RESULT_VARIABLE rc OUTPUT_VARIABLE out)
file(READ ${GOLDEN}/example.il expected)
if(NOT rc EQUAL 0 OR NOT out STREQUAL expected)
  message(FATAL_ERROR "example: status ${rc}\n${out}")
endif()
expectIL(PascalScript PascalScript.pas PascalScript.il)
expectIL(D++Eviviz D++Eviviz.cpp D++Eviviz.il)
expectIL(ZoridEdodud ZoridEdodud.vb ZoridEdodud.il)
expectIL(JScript JScript.js JScript.il)

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
file(WRITE ${WORK}/error.pas "begin\n  a := 1 b := 2\nend.\n")
execute_process(COMMAND ${TOOL} ${WORK}/error.pas RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 1 OR NOT err STREQUAL "2:10: ';' expected\n" OR NOT out STREQUAL "")
  message(FATAL_ERROR "error.pas: status ${rc}, errors: ${err}")
endif()
# An error in a unit is preceded by the unit's name.
file(WRITE ${WORK}/main.js "import \"unit.js\"\nx = 1;\n")
file(WRITE ${WORK}/unit.js "y = ;\n")
execute_process(COMMAND ${TOOL} --language JScript main.js WORKING_DIRECTORY ${WORK}
                RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 1 OR NOT err STREQUAL "unit.js:1:5: Expression expected\n")
  message(FATAL_ERROR "main.js: status ${rc}, errors: ${err}")
endif()
execute_process(COMMAND ${TOOL} --language Cobol ${WORK}/error.pas RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 1 OR NOT err MATCHES "Language 'Cobol' not found")
  message(FATAL_ERROR "Cobol: status ${rc}, errors: ${err}")
endif()
# An error that has no position (a language line naming none) is the tool's
# message, in both modes.
file(WRITE ${WORK}/cobol.pas "#language Cobol\nbegin end.\n")
foreach(mode IN ITEMS "" "--il")
  execute_process(COMMAND ${TOOL} ${mode} ${WORK}/cobol.pas RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(NOT rc EQUAL 1 OR NOT err STREQUAL "tolvane-script: Language 'Cobol' not found\n")
    message(FATAL_ERROR "cobol.pas ${mode}: status ${rc}, errors: ${err}")
  endif()
endforeach()

file(READ ${PROGRAMS}/tour.out tour)
foreach(run IN ITEMS "PascalScript;tour.pas" "D++Eviviz;tour.cpp" "ZoridEdodud;tour.vb" "JScript;tour.js")
  list(GET run 0 language)
  list(GET run 1 source)
  execute_process(COMMAND ${TOOL} --language ${language} ${PROGRAMS}/${source}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0 OR NOT out STREQUAL tour)
    message(FATAL_ERROR "${source}: status ${rc}, errors: ${err}\n${out}")
  endif()
endforeach()
# A script caught in a loop is stopped at the time limit, at its next
# statement: what follows the loop never runs.
file(WRITE ${WORK}/loop.pas "begin\n  Print(1);\n  while True do ;\n  Print(2);\nend.\n")
execute_process(COMMAND ${TOOL} --time-limit 0.3 ${WORK}/loop.pas RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err
                TIMEOUT 120)
if(NOT rc EQUAL 2 OR NOT out STREQUAL "1\n" OR NOT err STREQUAL "tolvane-script: the script was stopped after 0.3 s (--time-limit)\n")
  message(FATAL_ERROR "loop.pas: status ${rc}, output ${out}, errors: ${err}")
endif()
# A limit that passes inside one long library call (a string of a hundred
# million characters made) stops the script there too: the call asks the
# clock while it works. It ran to its end before, and the run with it, and
# reported success.
file(WRITE ${WORK}/long-call.pas "var s: String;\nbegin\n  SetLength(s, 134217728);\n  Print(Length(s));\nend.\n")
execute_process(COMMAND ${TOOL} --time-limit 0.02 ${WORK}/long-call.pas RESULT_VARIABLE rc OUTPUT_VARIABLE out
                ERROR_VARIABLE err TIMEOUT 120)
if(NOT rc EQUAL 2 OR NOT out STREQUAL "" OR NOT err STREQUAL "tolvane-script: the script was stopped after 0.02 s (--time-limit)\n")
  message(FATAL_ERROR "long-call.pas: status ${rc}, output ${out}, errors: ${err}")
endif()
file(WRITE ${WORK}/fails.pas "begin\n  Print(1);\n  RaiseException('no data');\n  Print(2);\nend.\n")
execute_process(COMMAND ${TOOL} ${WORK}/fails.pas RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 2 OR NOT out STREQUAL "1\n" OR NOT err STREQUAL "no data\n")
  message(FATAL_ERROR "fails.pas: status ${rc}, output ${out}, errors: ${err}")
endif()
# Where the memory runs out the tool says so and ends by itself, never by a
# signal (they aborted): a file of a hundred thousand lines (4.4 MB) too
# large to read and compile under a bound of 100,000 KB, a script whose
# values still hold the memory when its error is printed, and one past
# --memory-limit.
string(REPEAT "  x := x + 1 mod 7; s := s + IntToStr(x);\n" 100000 lines)
file(WRITE ${WORK}/huge.pas "var x: Integer; s: String;\nbegin\n${lines}end.\n")
file(WRITE ${WORK}/nested.pas "var a, b: Variant; i, j: Integer;\nbegin\n  a := VarArrayCreate([0, 4095], 12);\n"
     "  for i := 0 to 4095 do begin\n    b := VarArrayCreate([0, 4095], 12);\n"
     "    for j := 0 to 4095 do b[j] := 'cell ' + IntToStr(j);\n    a[i] := b;\n  end;\n  Print('done');\nend.\n")
file(WRITE ${WORK}/list.pas "var L: TStringList; i: Integer;\nbegin\n  Print(1);\n  L := TStringList.Create;\n"
     "  for i := 1 to 100000000 do L.Add('line ' + IntToStr(i));\n  Print(2);\nend.\n")
# expectOutOfMemory(<script> <status> <output> <command...>)
# (the script named relative to the folder: the length of its path moves
# where the memory ran out before)
function(expectOutOfMemory source status printed)
  execute_process(COMMAND ${ARGN} ${source} WORKING_DIRECTORY ${WORK} RESULT_VARIABLE rc OUTPUT_VARIABLE out
                  ERROR_VARIABLE err TIMEOUT 120)
  if(NOT rc STREQUAL status OR NOT out STREQUAL printed OR NOT err MATCHES "^(tolvane-script: )?Недостаточно памяти\n$")
    message(FATAL_ERROR "${source}: status ${rc}, output ${out}, errors: ${err}")
  endif()
endfunction()
expectOutOfMemory(huge.pas 1 "" sh -c "ulimit -v 100000 && exec \"$0\" \"$1\"" ${TOOL})
foreach(bound IN ITEMS 250000 300000 350000)
  expectOutOfMemory(nested.pas 2 "" sh -c "ulimit -v ${bound} && exec \"$0\" \"$1\"" ${TOOL})
endforeach()
expectOutOfMemory(list.pas 2 "1\n" ${TOOL} --memory-limit 20)
