# Checks how setreg names the last project as tools/run.sh calls it: the
# clone's demo project is written into an empty store and over the demo
# project of another clone, and a project of the user's own is kept.
#   cmake -DTOOL=<setreg> -DWORK=<scratch folder> -P CheckSetreg.cmake

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(key "HKEY_LOCAL_MACHINE\\SOFTWARE\\Tolvane 2")
set(demo "/home/user/second/build/program/Demo/demo.tvp")

# The store after writing `before` (none when empty) and then running
# setreg as tools/run.sh does.
function(expect_last name before expected)
  set(store ${WORK}/${name}.reg)
  if(before)
    execute_process(COMMAND ${TOOL} --store ${store} ${key} LastOpenTvpFile ${before} RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "${name}: the first value could not be written")
    endif()
  endif()
  execute_process(COMMAND ${TOOL} --if-absent --replace-ending /build/program/Demo/demo.tvp --store ${store}
                          ${key} LastOpenTvpFile ${demo}
                  RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${name}: setreg failed: ${err}")
  endif()
  file(READ ${store} text)
  string(FIND "${text}" "\"LastOpenTvpFile\"=\"${expected}\"" at)
  if(at LESS 0)
    message(FATAL_ERROR "${name}: expected ${expected} in the store:\n${text}")
  endif()
endfunction()

expect_last(empty "" ${demo})
expect_last(other-clone "/home/user/first/build/program/Demo/demo.tvp" ${demo})
expect_last(own-demo ${demo} ${demo})
expect_last(users-project "/home/user/parcels/city.tvp" "/home/user/parcels/city.tvp")
# A project of the user's that is named demo.tvp elsewhere is the user's.
expect_last(users-demo "/home/user/work/demo.tvp" "/home/user/work/demo.tvp")

execute_process(COMMAND ${TOOL} --replace-ending x --store ${WORK}/refused.reg ${key} Name text
                RESULT_VARIABLE rc ERROR_VARIABLE err)
if(rc EQUAL 0 OR EXISTS ${WORK}/refused.reg)
  message(FATAL_ERROR "--replace-ending without --if-absent was accepted")
endif()
