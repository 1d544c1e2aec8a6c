# SPDX-License-Identifier: GPL-3.0-or-later
# zorvel_add_test: one call registers a test with CTest.
#
#   zorvel_add_test(NAME <name>
#                   [TARGET <program>] [SOURCES <file>...] [LIBRARIES <library>...]
#                   [COMMAND <command> <argument>...] [ARGS <argument>...]
#                   [ENVIRONMENT <VARIABLE=value>...]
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
# CUPS_SERVER at a cupsd of their own.
set(ZORVEL_TEST_NO_PRINT_SERVICE ${PROJECT_BINARY_DIR}/tests/no-print-service/cups.sock
    CACHE INTERNAL "A print-service socket that no test may find")

function(zorvel_add_test)
    cmake_parse_arguments(PARSE_ARGV 0 test "" "NAME;TARGET"
                          "SOURCES;LIBRARIES;COMMAND;ARGS;ENVIRONMENT;PROPERTIES")
    if(NOT test_NAME)
        message(FATAL_ERROR "zorvel_add_test: NAME is missing")
    endif()
    if(test_UNPARSED_ARGUMENTS)
        message(FATAL_ERROR "zorvel_add_test(${test_NAME}): unknown ${test_UNPARSED_ARGUMENTS}")
    endif()
    if(NOT test_TARGET)
        set(test_TARGET test_${test_NAME})
    endif()
    if(test_SOURCES)
        add_executable(${test_TARGET} ${test_SOURCES})
        target_link_libraries(${test_TARGET} PRIVATE ${test_LIBRARIES})
    endif()
    if(test_COMMAND)
        set(command ${test_COMMAND})
    else()
        set(command ${test_TARGET} ${test_ARGS})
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
    set_tests_properties(${test_NAME} PROPERTIES ENVIRONMENT "${environment}" ${test_PROPERTIES})
endfunction()
