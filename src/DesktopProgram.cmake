# The desktop program: vexmo_gui and vexmo.
find_package(Qt6 6.4 REQUIRED COMPONENTS Widgets)

add_library(vexmo_gui STATIC
    output/FrmOutput.cpp
    platform/qt/EventPump.cpp
    platform/qt/QtUserDialogs.cpp
    platform/qt/WizardGenerationHost.cpp
    startup/FrmSplash.cpp
    startup/ModSubMain.cpp
    wizard/FrmWizard.cpp
    wizard/FrmWizardSteps.cpp)
set_target_properties(vexmo_gui PROPERTIES AUTOMOC ON)
target_link_libraries(vexmo_gui PUBLIC vexmo_core Qt6::Widgets PRIVATE vexmo_warnings)
target_compile_definitions(vexmo_gui PRIVATE QT_NO_CAST_FROM_ASCII)

# The logo and the window icon, compiled into the program.
qt_add_resources(vexmo_gui vexmo_images
    PREFIX "/vexmo"
    BASE "${PROJECT_SOURCE_DIR}/resources"
    FILES
        "${PROJECT_SOURCE_DIR}/resources/vexmo-logo.png"
        "${PROJECT_SOURCE_DIR}/resources/vexmo-icon.png")

# The toolbar's own icons, for desktops whose icon theme lacks one.
file(GLOB vexmo_toolbar_icons CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/resources/toolbar/*.png")
qt_add_resources(vexmo_gui vexmo_toolbar_icons
    PREFIX "/vexmo"
    BASE "${PROJECT_SOURCE_DIR}/resources"
    FILES ${vexmo_toolbar_icons})

# Printing and the help window.
include(${CMAKE_CURRENT_SOURCE_DIR}/Printing.cmake)
target_link_libraries(vexmo_gui PUBLIC vexmo_qt_services)

add_executable(vexmo startup/main.cpp)
target_link_libraries(vexmo PRIVATE vexmo_gui vexmo_warnings)
