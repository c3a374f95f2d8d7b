# Compiler warnings shared by every Halvo target, as an INTERFACE library.
add_library(halvo_warnings INTERFACE)
add_library(halvo::warnings ALIAS halvo_warnings)
target_compile_options(halvo_warnings INTERFACE
    -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion
    -Wnon-virtual-dtor -Wold-style-cast -Woverloaded-virtual -Wnull-dereference
    $<$<BOOL:${HALVO_WARNINGS_AS_ERRORS}>:-Werror>)
