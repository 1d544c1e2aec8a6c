# SPDX-License-Identifier: GPL-3.0-or-later
# zorvel_add_test: one call registers a test with CTest.
#
#   zorvel_add_test(NAME <name>
#                   [TARGET <program>] [SOURCES <file>...] [LIBRARIES <library>...]
#                   [COMMAND <command> <argument>...] [ARGS <argument>...]
#                   [ENVIRONMENT <VARIABLE=value>...]
#                   [SKIP_OUTPUT <pattern>]
#                   [PROPERTIES <property> <value>...])
#
# With SOURCES, the test program TARGET (test_<name> unless named) is built
# from them and linked with LIBRARIES; without, TARGET names a program already
# built, so one program can serve several tests. COMMAND runs something else
# instead (a shell script), ARGS are the program's arguments.
#
# Every test runs on Qt's offscreen platform, in the Russian locale the experts
# work in, and with CUPS_SERVER naming a socket that does not exist, so no test
# can reach the print service or the printers of the machine it runs on. A test
# changes any of these by naming the variable in ENVIRONMENT: the end-to-end
# scripts start an X server of their own, the print-service tests point
# CUPS_SERVER at a cupsd of their own. An ENVIRONMENT inside PROPERTIES would
# replace all of it, so it is refused, as is a later set_tests_properties that
# drops it.
#
# A test that cannot run on this machine (no X server, no namespace, a tool
# missing) exits with 77, which CTest counts as skipped; test programs built
# here link tests/support/RequiredSkip.h's helpers for that, the shell tests
# have tests/support/testscript.sh. Where ZORVEL_REQUIRE_ALL=1 (as .ci/run
# sets), those helpers fail the test instead. SKIP_OUTPUT is for a program
# whose only sign of such a skip is a line of its output (a QtTest that skips
# each function from init()): the line, matched by the extended regular
# expression <pattern>, turns its run into the same skip.
set(ZORVEL_TEST_NO_PRINT_SERVICE ${PROJECT_BINARY_DIR}/tests/no-print-service/cups.sock
    CACHE INTERNAL "A print-service socket that no test may find")
set(ZORVEL_TEST_SKIP_CODE 77)

function(zorvel_add_test)
    cmake_parse_arguments(PARSE_ARGV 0 test "" "NAME;TARGET;SKIP_OUTPUT"
                          "SOURCES;LIBRARIES;COMMAND;ARGS;ENVIRONMENT;PROPERTIES")
    if(NOT test_NAME)
        message(FATAL_ERROR "zorvel_add_test: NAME is missing")
    endif()
    if(test_UNPARSED_ARGUMENTS)
        message(FATAL_ERROR "zorvel_add_test(${test_NAME}): unknown ${test_UNPARSED_ARGUMENTS}")
    endif()
    # An ENVIRONMENT among the properties would replace the environment every
    # test runs in (and would otherwise be read as this function's
    # ENVIRONMENT, taking the properties after it for variables).
    set(among_properties FALSE)
    math(EXPR last "${ARGC} - 1")
    foreach(index RANGE ${last})
        if(among_properties AND ARGV${index} MATCHES "^ENVIRONMENT(_MODIFICATION)?$")
            set(misplaced ${ARGV${index}})
        elseif(ARGV${index} STREQUAL "PROPERTIES")
            set(among_properties TRUE)
        endif()
    endforeach()
    foreach(property ENVIRONMENT ENVIRONMENT_MODIFICATION)
        if(property IN_LIST test_PROPERTIES)
            set(misplaced ${property})
        endif()
    endforeach()
    if(misplaced)
        message(FATAL_ERROR "zorvel_add_test(${test_NAME}): ${misplaced} inside PROPERTIES "
            "would replace the environment every test runs in (the offscreen platform, the "
            "Russian locale, a CUPS_SERVER that reaches no print service); name the variables "
            "with the ENVIRONMENT keyword, before PROPERTIES")
    endif()
    foreach(property SKIP_RETURN_CODE SKIP_REGULAR_EXPRESSION)
        if(property IN_LIST test_PROPERTIES)
            message(FATAL_ERROR "zorvel_add_test(${test_NAME}): ${property} is not a caller's "
                "to set: every test skips with exit code ${ZORVEL_TEST_SKIP_CODE} (SKIP_OUTPUT "
                "for a skip told by the output), which ZORVEL_REQUIRE_ALL turns into a failure")
        endif()
    endforeach()
    if(NOT test_TARGET)
        set(test_TARGET test_${test_NAME})
    endif()
    if(test_SOURCES)
        add_executable(${test_TARGET} ${test_SOURCES})
        _zorvel_required_skip_library()
        target_link_libraries(${test_TARGET} PRIVATE ${test_LIBRARIES} zorvel_test_required)
    endif()
    if(test_COMMAND)
        set(command ${test_COMMAND})
    else()
        set(command ${test_TARGET} ${test_ARGS})
    endif()
    if(test_SKIP_OUTPUT)
        if(CMAKE_CROSSCOMPILING OR WIN32)
            message(FATAL_ERROR "zorvel_add_test(${test_NAME}): SKIP_OUTPUT runs the test "
                "through sh, which a Windows program under Wine does not have")
        endif()
        if(NOT test_COMMAND)
            set(command $<TARGET_FILE:${test_TARGET}> ${test_ARGS})
        endif()
        set(command sh ${PROJECT_SOURCE_DIR}/tests/support/skip-on-output.sh ${test_NAME}
            ${test_SKIP_OUTPUT} ${command})
    endif()
    add_test(NAME ${test_NAME} COMMAND ${command})

    set(environment
        QT_QPA_PLATFORM=offscreen
        LANG=ru_RU.UTF-8
        LC_ALL=ru_RU.UTF-8
        CUPS_SERVER=${ZORVEL_TEST_NO_PRINT_SERVICE})
    foreach(setting IN LISTS test_ENVIRONMENT)
        string(REGEX REPLACE "=.*" "" variable "${setting}")
        list(FILTER environment EXCLUDE REGEX "^${variable}=")
        list(APPEND environment "${setting}")
    endforeach()
    set_tests_properties(${test_NAME} PROPERTIES ENVIRONMENT "${environment}"
        SKIP_RETURN_CODE ${ZORVEL_TEST_SKIP_CODE} ${test_PROPERTIES})
    # Once the folder's CMakeLists.txt is read: nothing after this call took
    # the environment or the skip code away.
    cmake_language(EVAL CODE
        "cmake_language(DEFER CALL _zorvel_check_test [==[${test_NAME}]==] [==[${environment}]==])")
endfunction()

# The helpers of tests/support/RequiredSkip.h, made once for every test
# program; standard C++ only, so the Qt-free builds have them too.
function(_zorvel_required_skip_library)
    if(TARGET zorvel_test_required)
        return()
    endif()
    add_library(zorvel_test_required STATIC
        ${PROJECT_SOURCE_DIR}/tests/support/RequiredSkip.cpp
        ${PROJECT_SOURCE_DIR}/tests/support/RequiredSkip.h)
    zorvel_include_root(zorvel_test_required tests/support)
endfunction()

function(_zorvel_check_test name environment)
    get_test_property(${name} ENVIRONMENT now)
    if(NOT now STREQUAL environment)
        message(FATAL_ERROR "test ${name}: its environment was changed after zorvel_add_test "
            "(a set_tests_properties(... ENVIRONMENT ...)?), to '${now}' from '${environment}', "
            "which keeps CUPS_SERVER away from the print service; give the variables to "
            "zorvel_add_test's ENVIRONMENT")
    endif()
    get_test_property(${name} SKIP_RETURN_CODE code)
    if(NOT code STREQUAL ZORVEL_TEST_SKIP_CODE)
        message(FATAL_ERROR "test ${name}: its skip code is '${code}', not "
            "${ZORVEL_TEST_SKIP_CODE}, which every test's skip uses")
    endif()
endfunction()
