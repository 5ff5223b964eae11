# What a release ships, gathered in one folder of the build tree by a target that every
# build makes, so the tests and scripts/run use the same folder that scripts/package
# archives:
#   windows tree: suite/  Marrowby.exe beside the five programs, kestrin-scan.exe and
#                         README.txt (for Windows users; made from README.md's table)
#   native tree:  tools/TOOL/  one folder per Linux tool (kestrin-scan, and
#                         marrowby-rescue once it is built): the program, statically linked
# Each takes the repository's licence file, when it has one. Included last by the root
# CMakeLists.txt, so that every target it ships exists.

# The release number, for scripts/package to name the archives by.
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/release-version.txt CONTENT "${PROJECT_VERSION}\n")

file(GLOB toolkit_licence ${CMAKE_SOURCE_DIR}/LICENSE* ${CMAKE_SOURCE_DIR}/LICENCE*
     ${CMAKE_SOURCE_DIR}/COPYING*)

if(WIN32)
    set(TOOLKIT_SUITE_DIR ${CMAKE_BINARY_DIR}/suite)
    find_package(Python3 REQUIRED COMPONENTS Interpreter)
    set(readme_specs)
    set(suite_files $<TARGET_FILE:Marrowby>)
    foreach(program ${TOOLKIT_SUITE})
        get_property(level GLOBAL PROPERTY TOOLKIT_EXECUTION_LEVEL_${program})
        list(APPEND readme_specs "${program}=$<TARGET_FILE_NAME:${program}>=${level}")
        list(APPEND suite_files $<TARGET_FILE:${program}>)
    endforeach()
    list(APPEND suite_files $<TARGET_FILE:kestrin-scan> ${toolkit_licence})

    add_custom_command(
        OUTPUT ${TOOLKIT_SUITE_DIR}/README.txt
        COMMAND ${CMAKE_COMMAND} -E make_directory ${TOOLKIT_SUITE_DIR}
        COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/cmake/program-table.py readme
                ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/cmake/README.txt.in
                ${TOOLKIT_SUITE_DIR}/README.txt ${PROJECT_VERSION} ${readme_specs}
        DEPENDS ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/cmake/README.txt.in
                ${CMAKE_SOURCE_DIR}/cmake/program-table.py
        COMMENT "Writing the README.txt of the Windows release")
    add_custom_target(suite ALL
        COMMAND ${CMAKE_COMMAND} -E copy_if_different ${suite_files} ${TOOLKIT_SUITE_DIR}
        DEPENDS ${TOOLKIT_SUITE_DIR}/README.txt
        COMMENT "Gathering the Windows release in ${TOOLKIT_SUITE_DIR}")
    add_dependencies(suite Marrowby ${TOOLKIT_SUITE} kestrin-scan)
else()
    set(TOOLKIT_TOOLS_DIR ${CMAKE_BINARY_DIR}/tools)
    add_custom_target(tools ALL COMMENT "Gathering the Linux tools in ${TOOLKIT_TOOLS_DIR}")
    foreach(tool kestrin-scan marrowby-rescue)
        if(TARGET ${tool})
            add_custom_command(TARGET tools POST_BUILD
                COMMAND ${CMAKE_COMMAND} -E make_directory ${TOOLKIT_TOOLS_DIR}/${tool}
                COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:${tool}>
                        ${toolkit_licence} ${TOOLKIT_TOOLS_DIR}/${tool})
            add_dependencies(tools ${tool})
        endif()
    endforeach()
endif()
