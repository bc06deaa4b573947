# Installation: the programs, the help page, the desktop entry, AppStream metadata,
# the icon and the manual page, each where the freedesktop conventions look for it.
include(GNUInstallDirs)

set(VEXMO_APP_ID "io.github.vexmo.Vexmo")
set(vexmo_resources "${PROJECT_SOURCE_DIR}/resources")

foreach(program IN ITEMS vexmo vexmo-cli)
    if(TARGET ${program})
        install(TARGETS ${program} RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
    endif()
endforeach()

# The desktop program's files; a build without it installs only the command-line tool.
if(VEXMO_BUILD_GUI)
    # The help window looks here, beside the bin folder, after the executable's own folder.
    install(FILES "${vexmo_resources}/help/Vexmo Help.html"
            DESTINATION "${CMAKE_INSTALL_DATADIR}/vexmo")

    install(FILES "${vexmo_resources}/desktop/${VEXMO_APP_ID}.desktop"
            DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
    install(FILES "${vexmo_resources}/desktop/${VEXMO_APP_ID}.metainfo.xml"
            DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")

    install(FILES "${vexmo_resources}/icons/${VEXMO_APP_ID}.svg"
            DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps")
    foreach(size IN ITEMS 48 128)
        install(FILES "${vexmo_resources}/icons/${VEXMO_APP_ID}-${size}.png"
                DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps"
                RENAME "${VEXMO_APP_ID}.png")
    endforeach()
endif()

install(FILES "${vexmo_resources}/vexmo-cli.1" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
