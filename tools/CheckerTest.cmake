# What the checkers' own tests share (CheckLayerCheck.cmake,
# CheckStaticsCheck.cmake): run the checker ${SCRIPT} with ${PYTHON} on the
# small tree ${WORK} and expect its status, or refusal with a text.

# Runs the checker with the arguments after the status; its output (both
# streams) is left in `output`.
function(run expected_rc)
  execute_process(COMMAND ${PYTHON} ${SCRIPT} --root ${WORK} ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out
                  ERROR_VARIABLE err)
  if(NOT rc EQUAL expected_rc)
    message(FATAL_ERROR "expected status ${expected_rc}, got ${rc}: ${out}${err}")
  endif()
  set(output "${out}${err}" PARENT_SCOPE)
endfunction()

# Refused: status 1 and the expected line.
function(refused expected)
  run(1 ${ARGN})
  if(NOT output MATCHES "${expected}")
    message(FATAL_ERROR "expected \"${expected}\" in: ${output}")
  endif()
endfunction()
