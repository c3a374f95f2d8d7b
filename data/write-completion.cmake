# Writes halvo-render's bash completion from its --help, so that the lists cannot drift from the
# program. Run as: cmake -DRENDER=path -DTEMPLATE=in -DOUTPUT=out -P write-completion.cmake
execute_process(COMMAND ${RENDER} --help OUTPUT_VARIABLE help RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${RENDER} --help failed (${status})")
endif()

# Options: every --name, and those followed by <N> take a number.
string(REGEX MATCHALL "--[a-z0-9][a-z0-9-]*" options "${help}")
list(REMOVE_DUPLICATES options)
string(REGEX MATCHALL "--[a-z0-9][a-z0-9-]* <N>" numbered "${help}")
string(REPLACE " <N>" "" numbered "${numbered}")
list(REMOVE_DUPLICATES numbered)

# Actions: the comma-separated words that begin the ACTION argument's description, each kept
# only when the program runs it as an action.
string(REGEX REPLACE ".*\nArguments:[ \n]*ACTION[.]*" "" arguments "${help}")
string(REGEX REPLACE "[ \n]+" " " arguments "${arguments}")
string(REGEX MATCH "^ *([a-z0-9-]+, )+[a-z0-9-]+" words "${arguments}")
string(STRIP "${words}" words)
string(REPLACE ", " ";" words "${words}")
set(actions)
foreach(word IN LISTS words)
    execute_process(COMMAND ${RENDER} --seed 1 ${word} RESULT_VARIABLE status
        OUTPUT_QUIET ERROR_QUIET)
    if(status EQUAL 0)
        list(APPEND actions ${word})
    endif()
endforeach()
list(LENGTH actions count)
if(count EQUAL 0 OR NOT options)
    message(FATAL_ERROR "no actions or options found in the --help of ${RENDER}")
endif()

# The snaps: the names --snap's help lists after "one of".
string(REGEX REPLACE "[ \n]+" " " flat "${help}")
string(REGEX MATCH "--snap <S>[^(]* one of ([a-z]+(, [a-z]+)*) \\(default" snap_help "${flat}")
if(NOT CMAKE_MATCH_1)
    message(FATAL_ERROR "no snaps found in the --help of ${RENDER}")
endif()
string(REPLACE ", " " " HALVO_RENDER_SNAPS "${CMAKE_MATCH_1}")

list(JOIN actions " " HALVO_RENDER_ACTIONS)
list(JOIN options " " HALVO_RENDER_OPTIONS)
list(JOIN numbered " " HALVO_RENDER_NUMBER_OPTIONS)
configure_file(${TEMPLATE} ${OUTPUT} @ONLY)
