# The desktop program: the window units and the platform layer as the library kbui (linked by
# the program and by the window tests), and the program kbshell itself.
find_package(Qt6 REQUIRED COMPONENTS Widgets Svg SvgWidgets)

file(GLOB KBUI_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/ui/*.cpp)
file(GLOB KBUI_HEADERS CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/ui/*.h)
add_library(kbui STATIC ${KBUI_SOURCES} ${KBUI_HEADERS}
  ${CMAKE_CURRENT_SOURCE_DIR}/resources/resources.qrc)
set_target_properties(kbui PROPERTIES AUTOMOC ON AUTORCC ON)
target_link_libraries(kbui PUBLIC kbworkspace kblayout Qt6::Widgets Qt6::Svg Qt6::SvgWidgets)
# The version the about box and kbshell --version tell (and the window tests compare with).
target_compile_definitions(kbui PUBLIC KB_VERSION="${PROJECT_VERSION}")


add_executable(kbshell ${CMAKE_CURRENT_SOURCE_DIR}/app/kbshell.cpp)
target_link_libraries(kbshell PRIVATE kbui)
set_target_properties(kbshell PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

# The desktop load of a rules file, timed beside kbconsult (bench/README.md).
add_executable(desktop_load ${CMAKE_CURRENT_SOURCE_DIR}/bench/desktop_load.cpp)
target_link_libraries(desktop_load PRIVATE kbui)
set_target_properties(desktop_load PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
