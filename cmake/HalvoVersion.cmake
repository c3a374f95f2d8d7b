# The version and desktop identity every program and installed file takes, from one place: the
# project's VERSION and the variables below. Targets link halvo::version for <halvo/version.h>.
set(HALVO_DESKTOP_ID "org.example.halvo")
set(HALVO_RELEASE_DATE "2026-12-20")
set(HALVO_MAINTAINER "Halvo maintainers <maintainers@users.noreply.c-seed-87f7f7ea.example>")

set(HALVO_GENERATED_INCLUDE ${CMAKE_BINARY_DIR}/generated/include)
configure_file(${CMAKE_CURRENT_LIST_DIR}/halvo_version.h.in
    ${HALVO_GENERATED_INCLUDE}/halvo/version.h @ONLY)
add_library(halvo_version INTERFACE)
add_library(halvo::version ALIAS halvo_version)
target_include_directories(halvo_version INTERFACE ${HALVO_GENERATED_INCLUDE})

# The licence AppStream and the Debian copyright file state; none has been chosen yet.
set(HALVO_LICENSE "LicenseRef-proprietary")
