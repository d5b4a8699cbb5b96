# cmake -DPROGRAM=arvelctl [-DRUNNER=wine-run.sh] -P cli_languages.cmake: arvelctl flsh speaks the language it is
# given (its help in each of the seven, a usage error in German and in Polish) while the
# command words and options stay as they are typed.
function(run out_var rc_var)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(${out_var} "${out}${err}" PARENT_SCOPE)
  set(${rc_var} "${rc}" PARENT_SCOPE)
endfunction()
set(ARVELCTL ${RUNNER} ${PROGRAM})

run(english rc ${ARVELCTL} flsh --help --lang en)
if(NOT rc STREQUAL "0" OR NOT english MATCHES "usage: arvelctl flsh info FILE \\[--json\\]")
  message(FATAL_ERROR "English help: exit ${rc}\n${english}")
endif()
foreach(lang pl it de cs sv sk)
  run(help rc ${ARVELCTL} flsh --help --lang ${lang})
  if(NOT rc STREQUAL "0")
    message(FATAL_ERROR "help in ${lang}: exit ${rc}\n${help}")
  endif()
  if(help STREQUAL english)
    message(FATAL_ERROR "help in ${lang} is the English one\n${help}")
  endif()
  if(NOT help MATCHES "arvelctl flsh info FILE \\[--json\\]")
    message(FATAL_ERROR "help in ${lang} lost the command line\n${help}")
  endif()
endforeach()

# A file missing: German usage, no English word of it.
run(said rc ${ARVELCTL} --lang de flsh info)
if(NOT rc STREQUAL "2" OR NOT said MATCHES "^Aufruf: arvelctl flsh info" OR said MATCHES "usage|Exit status")
  message(FATAL_ERROR "German usage error: exit ${rc}\n${said}")
endif()
# An unknown word, the language from the environment.
run(said rc ${CMAKE_COMMAND} -E env ARVEL_LANG=pl ${ARVELCTL} flsh frob)
if(NOT rc STREQUAL "2" OR NOT said MATCHES "^arvelctl flsh: nieznane podpolecenie 'frob'\nużycie:"
   OR said MATCHES "unknown|usage")
  message(FATAL_ERROR "Polish unknown word: exit ${rc}\n${said}")
endif()
