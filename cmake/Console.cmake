# kbconsult: the console program, a second front end on the core (kbcore).
# libedit gives line editing and completion when the answers are typed on a terminal.
find_path(EDITLINE_INCLUDE_DIR editline/readline.h REQUIRED)
find_library(EDITLINE_LIBRARY edit REQUIRED)

add_library(kbconsole STATIC
  app/console_run.cpp
  app/console_args.cpp
  app/console_asker.cpp
  web/publish.cpp web/json.cpp
)
target_include_directories(kbconsole PRIVATE ${EDITLINE_INCLUDE_DIR})
target_link_libraries(kbconsole PUBLIC kbworkspace PRIVATE ${EDITLINE_LIBRARY})
target_compile_definitions(kbconsole PRIVATE KB_VERSION="${PROJECT_VERSION}")

add_executable(kbconsult app/kbconsult.cpp)
target_link_libraries(kbconsult PRIVATE kbconsole)
set_target_properties(kbconsult PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
