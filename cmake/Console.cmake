# kbconsult: the console program, a second front end on the core (kbcore).
# libedit gives line editing and completion when the answers are typed on a terminal.
find_path(EDITLINE_INCLUDE_DIR editline/readline.h REQUIRED)
find_library(EDITLINE_LIBRARY edit REQUIRED)

add_executable(kbconsult
  app/kbconsult.cpp
  app/console_run.cpp
  app/console_args.cpp
  app/console_asker.cpp
)
target_include_directories(kbconsult PRIVATE ${EDITLINE_INCLUDE_DIR})
target_link_libraries(kbconsult PRIVATE kbanalysis ${EDITLINE_LIBRARY})
set_target_properties(kbconsult PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
target_compile_definitions(kbconsult PRIVATE KB_VERSION="${PROJECT_VERSION}")
