# Installation: the programs, the help page, the desktop entry, AppStream metadata,
# the icons, the manual pages, the shell completions and the licence, each where the
# freedesktop and Debian conventions look for it.
include(GNUInstallDirs)

set(VEXMO_APP_ID "io.github.vexmo.vexmo")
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

# Manual pages and the changelog are installed compressed, as Debian wants them;
# -n keeps the build's time out of the file, so the bytes depend on the text only.
find_program(VEXMO_GZIP gzip REQUIRED)
set(vexmo_compressed_dir "${PROJECT_BINARY_DIR}/compressed")
function(vexmo_compressed source name out_variable)
    set(copy "${vexmo_compressed_dir}/${name}")
    add_custom_command(OUTPUT "${copy}.gz"
        COMMAND "${CMAKE_COMMAND}" -E copy "${source}" "${copy}"
        COMMAND "${VEXMO_GZIP}" -9nf "${copy}"
        DEPENDS "${source}"
        VERBATIM)
    set(${out_variable} "${copy}.gz" PARENT_SCOPE)
endfunction()

set(vexmo_manual_pages vexmo-cli.1)
if(VEXMO_BUILD_GUI)
    list(APPEND vexmo_manual_pages vexmo.1)
endif()
set(vexmo_compressed_files)
foreach(page IN LISTS vexmo_manual_pages)
    vexmo_compressed("${vexmo_resources}/${page}" "${page}" compressed)
    list(APPEND vexmo_compressed_files "${compressed}")
    install(FILES "${compressed}" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
endforeach()

# Completions for vexmo-cli, where bash-completion, zsh and fish look for them.
install(FILES "${vexmo_resources}/completions/vexmo-cli.bash"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/bash-completion/completions" RENAME vexmo-cli)
install(FILES "${vexmo_resources}/completions/_vexmo-cli"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions")
install(FILES "${vexmo_resources}/completions/vexmo-cli.fish"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/fish/vendor_completions.d")

# The licence in Debian's machine-readable form, and the changelog.
set(vexmo_docdir "${CMAKE_INSTALL_DATADIR}/doc/vexmo")
install(FILES "${vexmo_resources}/debian/copyright" DESTINATION "${vexmo_docdir}")
vexmo_compressed("${vexmo_resources}/debian/changelog" changelog compressed)
list(APPEND vexmo_compressed_files "${compressed}")
install(FILES "${compressed}" DESTINATION "${vexmo_docdir}")

add_custom_target(vexmo_compressed_files ALL DEPENDS ${vexmo_compressed_files})

install(FILES "${vexmo_resources}/debian/lintian-overrides"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/lintian/overrides" RENAME vexmo)
