# Golden tests of the console program: each case runs build/kbconsult on fixtures and compares
# its output, exit status and written files byte for byte (tests/console/console_test.sh).
if(TARGET kbconsult)
  foreach(case worked_example cyrillic asking answer_sources new_consultation answers_warnings errors usage
          empty_goal encoding log_file saves check needs messages how misspelled_goal graph)
    add_test(NAME console.${case}
             COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/console/console_test.sh
                     $<TARGET_FILE:kbconsult> ${CMAKE_CURRENT_SOURCE_DIR}/data/console ${case})
    set_tests_properties(console.${case} PROPERTIES TIMEOUT 60)
  endforeach()
endif()

# The example knowledge bases: each consultation with its answers, the files' form, and the
# README's sessions (tests/console/examples_test.sh).
if(TARGET kbconsult)
  foreach(case walk computer computer-power animals animals-viper files readme check)
    add_test(NAME examples.${case}
             COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/console/examples_test.sh
                     $<TARGET_FILE:kbconsult> ${PROJECT_SOURCE_DIR} ${case})
    set_tests_properties(examples.${case} PROPERTIES TIMEOUT 60)
  endforeach()
endif()

# The console program's top-level error handler, in process.
if(TARGET kbconsole)
  add_executable(console_unit_tests console/guard_test.cpp)
  target_link_libraries(console_unit_tests PRIVATE kbconsole GTest::gtest GTest::gtest_main)
  gtest_discover_tests(console_unit_tests DISCOVERY_TIMEOUT 60)
endif()

# The answer line on a terminal: the real program on a pseudo-terminal, keys typed into it.
if(TARGET kbconsult)
  add_executable(console_terminal_tests console/terminal_test.cpp)
  target_link_libraries(console_terminal_tests PRIVATE GTest::gtest GTest::gtest_main util)
  target_compile_definitions(console_terminal_tests
                             PRIVATE KBCONSULT_PATH="$<TARGET_FILE:kbconsult>")
  add_dependencies(console_terminal_tests kbconsult)
  gtest_discover_tests(console_terminal_tests DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120)
endif()

# The cases of a knowledge base: --test, --junit, --save-case (tests/console/cases_test.sh).
if(TARGET kbconsult)
  foreach(case examples planted errors junit record unchanged coverage)
    add_test(NAME cases.${case}
             COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/console/cases_test.sh
                     $<TARGET_FILE:kbconsult> ${PROJECT_SOURCE_DIR} ${case})
    set_tests_properties(cases.${case} PROPERTIES TIMEOUT 60)
  endforeach()
endif()
