# cmake -P script: install into a fresh PREFIX, then check the installed files.
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE "${PREFIX}")

execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "cmake --install failed (${result}):\n${output}")
endif()

set(app_id "io.github.vexmo.Vexmo")
set(expected
    "${DATADIR}/vexmo/Vexmo Help.html"
    "${DATADIR}/applications/${app_id}.desktop"
    "${DATADIR}/metainfo/${app_id}.metainfo.xml"
    "${DATADIR}/icons/hicolor/scalable/apps/${app_id}.svg"
    "${DATADIR}/icons/hicolor/48x48/apps/${app_id}.png"
    "${DATADIR}/icons/hicolor/128x128/apps/${app_id}.png"
    "${MANDIR}/man1/vexmo-cli.1")
foreach(program IN LISTS PROGRAMS)
    if(program)
        list(APPEND expected "${BINDIR}/${program}")
    endif()
endforeach()

file(GLOB_RECURSE installed RELATIVE "${PREFIX}" "${PREFIX}/*")
set(missing ${expected})
list(REMOVE_ITEM missing ${installed})
if(missing)
    string(REPLACE ";" "\n  " missing_lines "${missing}")
    string(REPLACE ";" "\n  " installed_lines "${installed}")
    message(FATAL_ERROR "not installed:\n  ${missing_lines}\ninstalled:\n  ${installed_lines}")
endif()

# The installed command-line tool runs from its new place.
if("vexmo-cli" IN_LIST PROGRAMS)
    execute_process(COMMAND "${PREFIX}/${BINDIR}/vexmo-cli" --version RESULT_VARIABLE result
                    OUTPUT_VARIABLE output ERROR_VARIABLE output)
    string(REPLACE "." "\\." version_pattern "${VERSION}")
    if(NOT result EQUAL 0 OR NOT output MATCHES "${version_pattern}")
        message(FATAL_ERROR "installed vexmo-cli --version gave ${result}:\n${output}")
    endif()
endif()

function(check_tool description)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE output
                    ERROR_VARIABLE output)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "${description} failed (${result}):\n${output}")
    endif()
    if(ARGV1 MATCHES "groff$" AND NOT output STREQUAL "")
        message(FATAL_ERROR "${description} warns:\n${output}")
    endif()
    message(STATUS "${description}: passed")
endfunction()

check_tool("desktop-file-validate"
    "${DESKTOP_FILE_VALIDATE}" "${PREFIX}/${DATADIR}/applications/${app_id}.desktop")
check_tool("appstreamcli validate"
    "${APPSTREAMCLI}" validate --no-net "${PREFIX}/${DATADIR}/metainfo/${app_id}.metainfo.xml")
check_tool("groff on the manual page"
    "${GROFF}" -man -Tutf8 -ww -z "${PREFIX}/${MANDIR}/man1/vexmo-cli.1")

# The desktop entry and the metadata name the same application and icon.
file(READ "${PREFIX}/${DATADIR}/applications/${app_id}.desktop" desktop)
if(NOT desktop MATCHES "\nIcon=${app_id}\n" OR NOT desktop MATCHES "\nExec=vexmo\n")
    message(FATAL_ERROR "the desktop entry does not start vexmo with the ${app_id} icon")
endif()
file(READ "${PREFIX}/${DATADIR}/metainfo/${app_id}.metainfo.xml" metainfo)
if(NOT metainfo MATCHES "<launchable type=\"desktop-id\">${app_id}.desktop</launchable>")
    message(FATAL_ERROR "the metadata does not launch ${app_id}.desktop")
endif()
