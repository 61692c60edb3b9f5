# Window tests: QtTest, offscreen, each with a time limit (a modal dialog nobody closes would
# otherwise hang the run).
find_package(Qt6 REQUIRED COMPONENTS Widgets Test)

# The tests' own settings folder, so that they never write the user's. Qt's own settings file
# (QtProject.conf, the file dialog's state) is there from the start: when Qt creates it at the end
# of a test, LeakSanitizer's check at exit crashes ("Tracer caught signal 11") in the sanitizer
# build, though no test failed and nothing leaked.
set(KB_TEST_CONFIG ${CMAKE_BINARY_DIR}/test-config)
if(NOT EXISTS ${KB_TEST_CONFIG}/QtProject.conf)
  file(WRITE ${KB_TEST_CONFIG}/QtProject.conf "")
endif()

function(kb_qt_test name)
  add_executable(${name} ${ARGN})
  set_target_properties(${name} PROPERTIES AUTOMOC ON)
  target_link_libraries(${name} PRIVATE kbui Qt6::Test)
  target_compile_definitions(${name} PRIVATE KB_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;XDG_CONFIG_HOME=${KB_TEST_CONFIG}"
    TIMEOUT 180)
endfunction()

kb_qt_test(platform_tests desktop/platform_test.cpp desktop/driver.cpp)
kb_qt_test(mainwindow_tests desktop/mainwindow_test.cpp desktop/driver.cpp desktop/fixture.cpp)
kb_qt_test(consult_tests desktop/consult_test.cpp desktop/driver.cpp desktop/fixture.cpp)
kb_qt_test(filecommands_tests desktop/filecommands_test.cpp desktop/driver.cpp desktop/fixture.cpp)
kb_qt_test(ruled_tests desktop/ruled_test.cpp desktop/driver.cpp desktop/fixture.cpp)
kb_qt_test(facts_tests desktop/facts_test.cpp desktop/driver.cpp desktop/fixture.cpp)
kb_qt_test(randomuse_tests desktop/randomuse_test.cpp desktop/randomuser.cpp desktop/driver.cpp
  desktop/fixture.cpp)
kb_qt_test(analysis_tests desktop/analysis_test.cpp desktop/driver.cpp desktop/fixture.cpp)
kb_qt_test(forgive_tests desktop/forgive_test.cpp desktop/driver.cpp desktop/fixture.cpp)
kb_qt_test(graph_tests desktop/graph_test.cpp desktop/driver.cpp desktop/fixture.cpp)
kb_qt_test(cases_tests desktop/cases_test.cpp desktop/driver.cpp desktop/fixture.cpp)
