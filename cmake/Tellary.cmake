# Helpers shared by every folder of the project.

# A shared library placed in bin/ beside the program.
#   tellary_add_library(<name> SOURCES ... [PUBLIC_LIBS ...] [PRIVATE_LIBS ...])
# Headers are included as <folder/header.h>: the folder above the library's
# own is on the include path.
function(tellary_add_library name)
    cmake_parse_arguments(ARG "STATIC" "" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
    if(ARG_STATIC)
        add_library(${name} STATIC ${ARG_SOURCES})
    else()
        add_library(${name} SHARED ${ARG_SOURCES})
        set_target_properties(${name} PROPERTIES BUILD_RPATH "$ORIGIN")
    endif()
    get_filename_component(parent ${CMAKE_CURRENT_SOURCE_DIR} DIRECTORY)
    target_include_directories(${name} PUBLIC ${parent})
    target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
endfunction()

# Targets the program needs to run, beside what it links: the target
# "program" (scripts/run) builds them and nothing else. Plug-ins are added by
# tellary_add_plugin.
#   tellary_add_to_program(<target> ...)
function(tellary_add_to_program)
    set_property(GLOBAL APPEND PROPERTY TELLARY_PROGRAM_TARGETS ${ARGN})
endfunction()

# A Qt plug-in of the program, built straight into bin/plugins/.
#   tellary_add_plugin(<name> SOURCES ... [LIBS ...])
function(tellary_add_plugin name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    tellary_add_to_program(${name})
    add_library(${name} MODULE ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS})
    target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
    set_target_properties(${name} PROPERTIES
        LIBRARY_OUTPUT_DIRECTORY ${TELLARY_PLUGIN_DIR}
        BUILD_RPATH "$ORIGIN/..")
endfunction()

# A plug-in that only tests load (fixtures, simulated devices): kept out of
# bin/plugins/ so the program never finds it.
#   tellary_add_test_plugin(<name> DIR <output folder> SOURCES ... [LIBS ...])
function(tellary_add_test_plugin name)
    cmake_parse_arguments(ARG "" "DIR" "SOURCES;LIBS" ${ARGN})
    add_library(${name} MODULE ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS})
    target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
    set_target_properties(${name} PROPERTIES
        LIBRARY_OUTPUT_DIRECTORY ${ARG_DIR}
        BUILD_RPATH "${TELLARY_BIN_DIR}")
endfunction()

# A QtTest executable registered with ctest, run offscreen.
#   tellary_add_test(<name> SOURCES ... [LIBS ...] [ENV VAR=value ...])
function(tellary_add_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;ENV" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE Qt5::Test ${ARG_LIBS})
    # The shared fixtures are every test's: <support/...>.
    target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
    set_target_properties(${name} PROPERTIES
        RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/tests/bin
        BUILD_RPATH "${TELLARY_BIN_DIR}")
    add_test(NAME ${name} COMMAND ${name})
    # Qt keeps user state (the file dialog's history) under the config home:
    # each test gets one of its own so that tests never share it.
    set(environment QT_QPA_PLATFORM=offscreen TELLARY_BUILD_DIR=${PROJECT_BINARY_DIR}
        XDG_CONFIG_HOME=${PROJECT_BINARY_DIR}/tests/config/${name} ${ARG_ENV})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${environment}" TIMEOUT 300)
endfunction()

# A benchmark executable under bench/: built with the project, never run by ctest.
function(tellary_add_bench name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS})
    set_target_properties(${name} PROPERTIES
        RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bench
        BUILD_RPATH "${TELLARY_BIN_DIR}")
endfunction()
