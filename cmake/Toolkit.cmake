# Helpers that declare the toolkit's programs and tests.

set(TOOLKIT_ROOT ${CMAKE_CURRENT_LIST_DIR}/..)
set(TOOLKIT_WARNINGS -Wall -Wextra -Werror)

# toolkit_compile_options(target): our own code builds warning-free.
function(toolkit_compile_options target)
    target_compile_options(${target} PRIVATE ${TOOLKIT_WARNINGS})
    if(WIN32)
        target_compile_definitions(${target} PRIVATE WIN32_LEAN_AND_MEAN NOMINMAX
                                   _WIN32_WINNT=0x0601 WINVER=0x0601)
    endif()
endfunction()

# toolkit_shipped_binary(target [SYSTEM_LIBRARIES]): a program that a release ships is
# stripped of its symbol tables in release builds (what the tests run is what users get)
# and, on Linux, linked statically so it runs on any x86-64 system. SYSTEM_LIBRARIES: it
# needs libraries of the system (hivex, whose text conversions load glibc's modules at run
# time, which a static program cannot do reliably); only the C++ runtime is linked in.
function(toolkit_shipped_binary target)
    cmake_parse_arguments(S "SYSTEM_LIBRARIES" "" "" ${ARGN})
    target_link_options(${target} PRIVATE $<$<CONFIG:Release>:-s>)
    if(WIN32 OR TOOLKIT_SANITIZE)
        return()
    endif()
    if(S_SYSTEM_LIBRARIES)
        target_link_options(${target} PRIVATE -static-libstdc++ -static-libgcc)
    else()
        target_link_options(${target} PRIVATE -static)
    endif()
endfunction()

# add_toolkit_program(target
#     OUTPUT_NAME Tollbeck  VERSION 1.0.9.0  DESCRIPTION "..."
#     EXECUTION_LEVEL asInvoker|highestAvailable  ICON_COLOR rrggbb ICON_LETTER T
#     [CONSOLE] SOURCES ...  [LIBS ...])
# Builds a GUI executable with its manifest (common controls v6, DPI awareness),
# version resource and a generated icon.
function(add_toolkit_program target)
    cmake_parse_arguments(P "CONSOLE" "OUTPUT_NAME;VERSION;DESCRIPTION;EXECUTION_LEVEL;ICON_COLOR;ICON_LETTER"
                          "SOURCES;LIBS" ${ARGN})
    string(REPLACE "." ";" parts ${P_VERSION})
    list(APPEND parts 0 0 0 0)
    list(GET parts 0 V1)
    list(GET parts 1 V2)
    list(GET parts 2 V3)
    list(GET parts 3 V4)
    set(PRODUCT_NAME ${P_OUTPUT_NAME})
    set(DESCRIPTION ${P_DESCRIPTION})
    set(EXECUTION_LEVEL ${P_EXECUTION_LEVEL})

    set(gen ${CMAKE_CURRENT_BINARY_DIR}/${target}_res)
    file(MAKE_DIRECTORY ${gen})
    configure_file(${TOOLKIT_ROOT}/cmake/program.manifest.in ${gen}/program.manifest @ONLY)
    configure_file(${TOOLKIT_ROOT}/cmake/program.rc.in ${gen}/program.rc @ONLY)
    find_package(Python3 REQUIRED COMPONENTS Interpreter)
    add_custom_command(
        OUTPUT ${gen}/program.ico
        COMMAND Python3::Interpreter ${TOOLKIT_ROOT}/cmake/make-icon.py ${gen}/program.ico
                "${P_ICON_COLOR}" ${P_ICON_LETTER}
        DEPENDS ${TOOLKIT_ROOT}/cmake/make-icon.py
        COMMENT "Drawing the icon of ${P_OUTPUT_NAME}")
    set_source_files_properties(${gen}/program.rc PROPERTIES OBJECT_DEPENDS
                                "${gen}/program.ico;${gen}/program.manifest")

    if(P_CONSOLE)
        add_executable(${target} ${P_SOURCES} ${gen}/program.rc)
    else()
        add_executable(${target} WIN32 ${P_SOURCES} ${gen}/program.rc)
    endif()
    set_target_properties(${target} PROPERTIES OUTPUT_NAME ${P_OUTPUT_NAME})
    target_include_directories(${target} PRIVATE ${TOOLKIT_ROOT}/cmake)
    target_link_libraries(${target} PRIVATE ${P_LIBS})
    toolkit_compile_options(${target})
    toolkit_shipped_binary(${target})
    # The release's README says which programs ask for administrator rights.
    set_property(GLOBAL PROPERTY TOOLKIT_EXECUTION_LEVEL_${target} ${P_EXECUTION_LEVEL})
endfunction()

# add_wine_test(target SOURCES ... [LIBS ...] [PROGRAMS prog1 prog2] [WINDOWS])
# One test executable, one CTest entry, run under Wine in a fresh copy of the
# build tree's template prefix. PROGRAMS are toolkit programs the test starts; their
# paths reach the test as TOOLKIT_PROGRAM_<TARGET> definitions: "Z:/..." in UTF-8, which
# may hold spaces and any letter, so tests hand them to Windows through testing/UiDriver
# (ui::Program, ui::Wide, ui::CommandLine), never to an ANSI call.
function(add_wine_test target)
    cmake_parse_arguments(T "" "" "SOURCES;LIBS;PROGRAMS" ${ARGN})
    add_executable(${target} ${T_SOURCES})
    target_link_libraries(${target} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
    toolkit_compile_options(${target})
    foreach(program ${T_PROGRAMS})
        string(MAKE_C_IDENTIFIER ${program} identifier)
        string(TOUPPER ${identifier} upper)
        target_compile_definitions(${target} PRIVATE
            "TOOLKIT_PROGRAM_${upper}=\"Z:$<TARGET_FILE:${program}>\"")
        add_dependencies(${target} ${program})
    endforeach()
    add_test(NAME ${target} COMMAND ${target})
    set_tests_properties(${target} PROPERTIES TIMEOUT 300 LABELS wine)
endfunction()

# add_native_test(target SOURCES ... [LIBS ...]): a plain GoogleTest executable.
function(add_native_test target)
    cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${target} ${T_SOURCES})
    target_link_libraries(${target} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
    toolkit_compile_options(${target})
    add_test(NAME ${target} COMMAND ${target})
    set_tests_properties(${target} PROPERTIES TIMEOUT 300 LABELS native)
endfunction()
