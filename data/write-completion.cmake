# Writes halvo-render's bash completion from the lists the program prints with --completion
# (its actions, options, shapes, sheets, snaps, output extensions, tapers, halftone's screens and
# art placements), so that they cannot
# drift from the program. Run as: cmake -DRENDER=path -DTEMPLATE=in -DOUTPUT=out -P
# write-completion.cmake
execute_process(COMMAND ${RENDER} --completion OUTPUT_VARIABLE lists RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${RENDER} --completion failed (${status})")
endif()

# Each line is "kind: word word ...".
foreach(kind actions options value-options shapes sheets snaps outputs tapers screens fits)
    string(REGEX MATCH "(^|\n)${kind}: ([^\n]*)" line "${lists}")
    if(NOT CMAKE_MATCH_2)
        message(FATAL_ERROR "no ${kind} in the --completion of ${RENDER}")
    endif()
    string(TOUPPER "${kind}" name)
    string(REPLACE "-" "_" name "${name}")
    set(HALVO_RENDER_${name} "${CMAKE_MATCH_2}")
endforeach()

# The output extensions as an extglob alternative, in lower and upper case: png|PNG|...
set(alternatives)
string(REPLACE " " ";" outputs "${HALVO_RENDER_OUTPUTS}")
foreach(extension IN LISTS outputs)
    string(TOUPPER "${extension}" upper)
    list(APPEND alternatives ${extension} ${upper})
endforeach()
list(JOIN alternatives "|" HALVO_RENDER_OUTPUTS)
configure_file(${TEMPLATE} ${OUTPUT} @ONLY)
