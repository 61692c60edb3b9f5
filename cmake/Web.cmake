# The page: the consultation in a browser, the core built to WebAssembly with Debian's emscripten
# (Wasm exceptions, the ordinary allocator of the build, no threads), in build/web/:
#
#   index.html style.css app.js worker.js core.js kbcore.js kbcore.wasm   for any static web host
#   kbshell.html   the same page in one self-contained file that works opened from the disk
#                  (file://); kbconsult --publish fills a knowledge base into a copy of it
#
# A native build (KB_WEB, on unless it is a plain, sanitizer or fuzz build) drives a second build
# of its own with emcmake in build/wasm/, from the same sources, with KB_CORE_ONLY and KB_WEB_OUT
# set; in that build this file defines the binding (web/binding.cpp), links it twice (the .wasm
# beside the script, and embedded in it) and assembles the page (web/assemble.mjs).
if(EMSCRIPTEN)
  if(NOT KB_WEB_OUT)
    return()
  endif()
  add_library(kbweb_binding OBJECT web/binding.cpp web/json.cpp)
  target_link_libraries(kbweb_binding PUBLIC kbworkspace)
  set(KB_WEB_EXPORTS _malloc _free _kb_load _kb_clear _kb_lists _kb_check _kb_needs _kb_begin
      _kb_answer _kb_dont_know _kb_back _kb_why _kb_anew _kb_explanation _kb_how _kb_log_bytes
      _kb_save_bytes _kb_bytes_data)
  list(JOIN KB_WEB_EXPORTS "," KB_WEB_EXPORT_LIST)
  set(KB_WEB_LINK -O3 -fwasm-exceptions -sMODULARIZE=1 -sEXPORT_NAME=KbCore
      -sENVIRONMENT=web,worker,node -sALLOW_MEMORY_GROWTH=1 -sMAXIMUM_MEMORY=4GB
      -sEXPORTED_FUNCTIONS=${KB_WEB_EXPORT_LIST}
      -sEXPORTED_RUNTIME_METHODS=UTF8ToString,stringToUTF8,lengthBytesUTF8
      -sNODEJS_CATCH_EXIT=0 -sNODEJS_CATCH_REJECTION=0)
  foreach(form kbcore kbcore-single)
    add_executable(${form}_web $<TARGET_OBJECTS:kbweb_binding>)
    target_link_libraries(${form}_web PRIVATE kbworkspace)
    target_link_options(${form}_web PRIVATE ${KB_WEB_LINK})
    set_target_properties(${form}_web PROPERTIES OUTPUT_NAME ${form} SUFFIX .js
                          RUNTIME_OUTPUT_DIRECTORY ${KB_WEB_OUT})
  endforeach()
  target_link_options(kbcore-single_web PRIVATE -sSINGLE_FILE=1)
  file(GLOB KB_WEB_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/web/page/*)
  add_custom_command(OUTPUT ${KB_WEB_OUT}/kbshell.html
    COMMAND node ${CMAKE_CURRENT_SOURCE_DIR}/web/assemble.mjs ${CMAKE_CURRENT_SOURCE_DIR}/web/page
            ${KB_WEB_OUT}
    DEPENDS ${KB_WEB_SOURCES} ${CMAKE_CURRENT_SOURCE_DIR}/web/assemble.mjs kbcore_web
            kbcore-single_web
    VERBATIM)
  add_custom_target(kbweb_page ALL DEPENDS ${KB_WEB_OUT}/kbshell.html)
  return()
endif()

set(KB_WEB_DEFAULT ON)
if(KB_PLAIN OR KB_SANITIZE OR KB_FUZZ OR KB_CORE_ONLY)
  set(KB_WEB_DEFAULT OFF)
endif()
option(KB_WEB "Build the page into build/web/ (needs emscripten and nodejs)" ${KB_WEB_DEFAULT})
if(NOT KB_WEB)
  return()
endif()
find_program(KB_EMCMAKE emcmake)
find_program(KB_NODE node)
if(NOT KB_EMCMAKE OR NOT KB_NODE)
  message(FATAL_ERROR "The page needs emscripten and nodejs (scripts/deps.sh), or -DKB_WEB=OFF")
endif()

include(ExternalProject)
cmake_host_system_information(RESULT KB_WEB_JOBS QUERY NUMBER_OF_LOGICAL_CORES)
if(KB_WEB_JOBS GREATER 8)
  set(KB_WEB_JOBS 8)
endif()
# emscripten's own scripts load Debian's node packages (node-acorn); a Node not built by Debian
# does not look for them there.
set(KB_EMENV ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)
ExternalProject_Add(kbweb
  SOURCE_DIR ${CMAKE_CURRENT_SOURCE_DIR}
  BINARY_DIR ${CMAKE_BINARY_DIR}/wasm
  CONFIGURE_COMMAND ${KB_EMENV} ${KB_EMCMAKE} ${CMAKE_COMMAND} -S <SOURCE_DIR> -B <BINARY_DIR>
                    -DCMAKE_BUILD_TYPE=Release -DKB_CORE_ONLY=ON -DCMAKE_CXX_FLAGS=-fwasm-exceptions
                    -DKB_WEB_OUT=${CMAKE_BINARY_DIR}/web
  BUILD_COMMAND ${KB_EMENV} ${CMAKE_COMMAND} --build <BINARY_DIR> -j ${KB_WEB_JOBS}
  INSTALL_COMMAND ""
  BUILD_ALWAYS ON
  USES_TERMINAL_BUILD ON)

if(KB_TESTS)
  enable_testing()
  # The binding under Node against kbconsult, byte for byte (tests/web/binding_test.mjs).
  add_test(NAME web.binding
           COMMAND node --no-experimental-fetch ${CMAKE_CURRENT_SOURCE_DIR}/tests/web/binding_test.mjs
                   ${CMAKE_BINARY_DIR}/web ${CMAKE_BINARY_DIR}/kbconsult ${CMAKE_CURRENT_SOURCE_DIR})
  # The page in headless Chromium (tests/web/page_test.mjs); skipped when playwright-core is not
  # installed (npm ci).
  add_test(NAME web.page
           COMMAND node ${CMAKE_CURRENT_SOURCE_DIR}/tests/web/page_test.mjs ${CMAKE_BINARY_DIR}/web
                   ${CMAKE_BINARY_DIR}/kbconsult ${CMAKE_CURRENT_SOURCE_DIR})
  set_tests_properties(web.binding web.page PROPERTIES TIMEOUT 300)
  set_tests_properties(web.page PROPERTIES SKIP_RETURN_CODE 77)
endif()
