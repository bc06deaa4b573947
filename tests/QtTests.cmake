# Qt tests of the desktop program: one executable and one ctest entry per test file,
# run headless.
find_package(Qt6 6.4 REQUIRED COMPONENTS Test Widgets)

# vexmo_add_qt_test(<source> [PREFIX <group>] [TIMEOUT <seconds>] [HELP_PAGE]
#                   LINK <libraries>...)
# The ctest name is <group>.<file name>. HELP_PAGE puts the help page beside the test,
# where the help window looks for it.
function(vexmo_add_qt_test source)
    cmake_parse_arguments(PARSE_ARGV 1 arg "HELP_PAGE" "PREFIX;TIMEOUT" "LINK")
    get_filename_component(name "${source}" NAME_WE)
    set(test_name "${name}")
    if(arg_PREFIX)
        set(test_name "${arg_PREFIX}.${name}")
    endif()
    if(NOT arg_TIMEOUT)
        set(arg_TIMEOUT 300)
    endif()
    add_executable(${name} "${source}")
    set_target_properties(${name} PROPERTIES AUTOMOC ON)
    target_link_libraries(${name} PRIVATE ${arg_LINK} Qt6::Test)
    add_test(NAME ${test_name} COMMAND ${name})
    set_tests_properties(${test_name} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
        TIMEOUT ${arg_TIMEOUT})
    if(arg_HELP_PAGE)
        vexmo_place_help_page(${name})
    endif()
endfunction()
