# The desktop program: the window units and the platform layer as the library kbui (linked by
# the program and by the window tests), and the program kbshell itself.
find_package(Qt6 REQUIRED COMPONENTS Widgets)

file(GLOB KBUI_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/ui/*.cpp)
file(GLOB KBUI_HEADERS CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/ui/*.h)
add_library(kbui STATIC ${KBUI_SOURCES} ${KBUI_HEADERS}
)
set_target_properties(kbui PROPERTIES AUTOMOC ON AUTORCC ON)
target_link_libraries(kbui PUBLIC kbcore Qt6::Widgets)

