# The Wayland protocols the driver speaks beyond the core one, generated at build time by
# wayland-scanner from the XML of the wayland-protocols package: the glue code once, in
# the library wayland_protocols that the driver and the tests' compositor share, and a
# client header and a server header each.
pkg_check_modules(WAYLAND_CLIENT REQUIRED IMPORTED_TARGET wayland-client)
pkg_check_modules(XKBCOMMON REQUIRED IMPORTED_TARGET GLOBAL xkbcommon)
pkg_check_modules(WAYLAND_PROTOCOLS REQUIRED wayland-protocols)
pkg_get_variable(WAYLAND_PROTOCOLS_DIR wayland-protocols pkgdatadir)
pkg_get_variable(WAYLAND_SCANNER wayland-scanner wayland_scanner)
if(NOT WAYLAND_SCANNER)
  find_program(WAYLAND_SCANNER wayland-scanner REQUIRED)
endif()

set(WAYLAND_PROTOCOL_XMLS
  stable/xdg-shell/xdg-shell.xml
  stable/viewporter/viewporter.xml
  staging/ext-session-lock/ext-session-lock-v1.xml
  staging/fractional-scale/fractional-scale-v1.xml
  unstable/xdg-decoration/xdg-decoration-unstable-v1.xml)

set(WAYLAND_GENERATED_DIR ${CMAKE_BINARY_DIR}/wayland-protocols)
file(MAKE_DIRECTORY ${WAYLAND_GENERATED_DIR})
set(WAYLAND_PROTOCOL_SOURCES)
foreach(xml ${WAYLAND_PROTOCOL_XMLS})
  get_filename_component(name ${xml} NAME_WE)
  set(source ${WAYLAND_PROTOCOLS_DIR}/${xml})
  set(out ${WAYLAND_GENERATED_DIR}/${name})
  add_custom_command(
    OUTPUT ${out}-protocol.c ${out}-client-protocol.h ${out}-server-protocol.h
    COMMAND ${WAYLAND_SCANNER} private-code ${source} ${out}-protocol.c
    COMMAND ${WAYLAND_SCANNER} client-header ${source} ${out}-client-protocol.h
    COMMAND ${WAYLAND_SCANNER} server-header ${source} ${out}-server-protocol.h
    DEPENDS ${source}
    COMMENT "Generating the Wayland protocol ${name}"
    VERBATIM)
  list(APPEND WAYLAND_PROTOCOL_SOURCES ${out}-protocol.c ${out}-client-protocol.h
       ${out}-server-protocol.h)
endforeach()

add_library(wayland_protocols STATIC ${WAYLAND_PROTOCOL_SOURCES})
target_include_directories(wayland_protocols PUBLIC ${WAYLAND_GENERATED_DIR})
target_link_libraries(wayland_protocols PUBLIC PkgConfig::WAYLAND_CLIENT)
