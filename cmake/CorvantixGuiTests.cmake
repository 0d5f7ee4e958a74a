# The test executables of the GUI parts (tests/shell, widgets, panels and the
# others above them), each made in one call, in the same steps for all:
#   - the sources: the files of the folder that match FILES (below the folder,
#     RECURSE into its sub-folders), less those whose path matches EXCLUDE,
#     and the files EXTRA (below tests/) that the executable shares with
#     another folder's;
#   - compiled in batches (cmake/CorvantixTestBatches.cmake), those of ALONE
#     (below tests/) each on its own;
#   - the include folders INCLUDES (below tests/, "." for tests/ itself);
#   - linked with the GUI tests' support, LIBS, and PART with the parts below
#     it (corvantix_link_part), so that a test cannot reach a part above it;
#   - with the GUI tests' one precompiled header;
#   - with PREFIX, each of its tests a test of ctest named PREFIX and the
#     test's name (gtest_discover_tests, at test time), FILTER only those
#     that match, in ENVIRONMENT (the sanitizer options of every test by
#     default), TIMEOUT 300 and the PROPERTIES given;
#   - with OWN_DISPLAY, one test of ctest of that name that runs the whole
#     executable (with OWN_DISPLAY_ARGS) on an X server of its own
#     (tests/support/gui/own-display.sh), in OWN_DISPLAY_ENVIRONMENT (the
#     window tests' by default), TIMEOUT 600, and COST 1000: the longest,
#     it starts first, so that it never ends a run alone.
# What one executable needs besides (a dependency, a definition, a second
# test of ctest on another screen) follows its call in its folder.
#
#   corvantix_gui_tests (TARGET PART part FILES glob... [RECURSE]
#                        [EXCLUDE regex] [EXTRA file...] [ALONE file...]
#                        [INCLUDES folder...] [LIBS library...]
#                        [PREFIX prefix [FILTER filter] [ENVIRONMENT env...]
#                         [PROPERTIES name value...]]
#                        [OWN_DISPLAY name [OWN_DISPLAY_ARGS argument...]
#                         [OWN_DISPLAY_ENVIRONMENT env...]])
function(corvantix_gui_tests target)
    cmake_parse_arguments(PARSE_ARGV 1 ARG "RECURSE" "PART;EXCLUDE;PREFIX;FILTER;OWN_DISPLAY"
        "FILES;EXTRA;ALONE;INCLUDES;LIBS;ENVIRONMENT;PROPERTIES;OWN_DISPLAY_ARGS;OWN_DISPLAY_ENVIRONMENT")
    if(ARG_UNPARSED_ARGUMENTS OR NOT ARG_PART OR NOT ARG_FILES)
        message(FATAL_ERROR "corvantix_gui_tests(${target}): PART and FILES are needed; not understood: ${ARG_UNPARSED_ARGUMENTS}")
    endif()
    set(root "${PROJECT_SOURCE_DIR}/tests")

    set(globs "")
    foreach(glob IN LISTS ARG_FILES)
        list(APPEND globs "${CMAKE_CURRENT_SOURCE_DIR}/${glob}")
    endforeach()
    if(ARG_RECURSE)
        file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${globs})
    else()
        file(GLOB sources CONFIGURE_DEPENDS ${globs})
    endif()
    if(ARG_EXCLUDE)
        list(FILTER sources EXCLUDE REGEX "${ARG_EXCLUDE}")
    endif()
    foreach(extra IN LISTS ARG_EXTRA)
        list(APPEND sources "${root}/${extra}")
    endforeach()
    corvantix_test_batches(batches ${target} "${root}" ALONE ${ARG_ALONE} SOURCES ${sources})
    add_executable(${target} ${batches})

    if(ARG_INCLUDES)
        set(includes "")
        foreach(folder IN LISTS ARG_INCLUDES)
            get_filename_component(folder "${root}/${folder}" ABSOLUTE)
            list(APPEND includes "${folder}")
        endforeach()
        target_include_directories(${target} PRIVATE ${includes})
    endif()
    target_link_libraries(${target} PRIVATE CorvantixGuiTestSupport ${ARG_LIBS})
    corvantix_link_part(${target} ${ARG_PART})
    target_precompile_headers(${target} REUSE_FROM CorvantixGuiTestPch)

    if(ARG_PREFIX)
        if(NOT ARG_ENVIRONMENT)
            set(ARG_ENVIRONMENT ${CORVANTIX_TEST_ENV})
        endif()
        set(filter "")
        if(ARG_FILTER)
            set(filter TEST_FILTER "${ARG_FILTER}")
        endif()
        gtest_discover_tests(${target}
            TEST_PREFIX "${ARG_PREFIX}"
            ${filter}
            DISCOVERY_TIMEOUT 120
            DISCOVERY_MODE PRE_TEST
            PROPERTIES ENVIRONMENT "${ARG_ENVIRONMENT}" TIMEOUT 300 ${ARG_PROPERTIES})
    endif()

    if(ARG_OWN_DISPLAY)
        if(NOT ARG_OWN_DISPLAY_ENVIRONMENT)
            set(ARG_OWN_DISPLAY_ENVIRONMENT ${CORVANTIX_WINDOW_TEST_ENV})
        endif()
        add_test(NAME ${ARG_OWN_DISPLAY}
            COMMAND "${CORVANTIX_OWN_DISPLAY}" $<TARGET_FILE:${target}> ${ARG_OWN_DISPLAY_ARGS})
        set_tests_properties(${ARG_OWN_DISPLAY} PROPERTIES
            ENVIRONMENT "${ARG_OWN_DISPLAY_ENVIRONMENT}" TIMEOUT 600
            COST 1000)
    endif()
endfunction()
