include_guard(GLOBAL)

# Qt services of the desktop program that need no window of its own: printing the
# output window's text box and the help window.
find_package(Qt6 REQUIRED COMPONENTS Widgets PrintSupport)

add_library(vexmo_qt_services STATIC
    "${CMAKE_CURRENT_LIST_DIR}/output/FixedLineWrap.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/output/FixedLineWrap.h"
    "${CMAKE_CURRENT_LIST_DIR}/output/ModPrintRTF.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/output/ModPrintRTF.h"
    "${CMAKE_CURRENT_LIST_DIR}/platform/qt/HelpWindow.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/platform/qt/HelpWindow.h")
set_target_properties(vexmo_qt_services PROPERTIES AUTOMOC ON)
target_include_directories(vexmo_qt_services PUBLIC "${CMAKE_CURRENT_LIST_DIR}")
target_compile_features(vexmo_qt_services PUBLIC cxx_std_20)
target_compile_definitions(vexmo_qt_services PRIVATE
    VEXMO_INSTALL_DATADIR="${CMAKE_INSTALL_FULL_DATADIR}/vexmo")
target_link_libraries(vexmo_qt_services PUBLIC Qt6::Widgets Qt6::PrintSupport PRIVATE vexmo_warnings)

set(VEXMO_HELP_PAGE "${PROJECT_SOURCE_DIR}/resources/help/Vexmo Help.html"
    CACHE INTERNAL "The help page, shown by the help window")

# The help window looks for its page next to the executable, so every program that
# shows it gets a copy in its build folder, brought up to date whenever the page changes.
function(vexmo_place_help_page target)
    get_target_property(folder ${target} RUNTIME_OUTPUT_DIRECTORY)
    if(NOT folder)
        get_target_property(folder ${target} BINARY_DIR)
    endif()
    string(MAKE_C_IDENTIFIER "vexmo_help_page_${folder}" copy_target)
    if(NOT TARGET ${copy_target})
        add_custom_command(OUTPUT "${folder}/Vexmo Help.html"
            COMMAND "${CMAKE_COMMAND}" -E copy_if_different "${VEXMO_HELP_PAGE}"
                    "${folder}/Vexmo Help.html"
            DEPENDS "${VEXMO_HELP_PAGE}"
            VERBATIM)
        add_custom_target(${copy_target} DEPENDS "${folder}/Vexmo Help.html")
    endif()
    add_dependencies(${target} ${copy_target})
endfunction()

# The desktop program may be defined after this file is read.
function(_vexmo_place_help_page_for_program)
    if(TARGET vexmo)
        vexmo_place_help_page(vexmo)
    endif()
endfunction()
cmake_language(DEFER CALL _vexmo_place_help_page_for_program)
