# libFuzzer targets for the readers, the integer conversion, a whole session, a consultation
# with back steps and a cases file with its run, with AddressSanitizer and
# UndefinedBehaviorSanitizer. Needs clang: configure a separate build folder
#   CC=clang-14 CXX=clang++-14 cmake -S . -B build/fuzz -DKB_FUZZ=ON -DKB_WITH_UI=OFF
# and run them with ./fuzz.sh. The core is instrumented for coverage in that build only.
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "KB_FUZZ needs clang (CXX=clang++-14)")
endif()

set(KB_FUZZ_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=undefined
    -fno-omit-frame-pointer -g)
target_compile_options(kbcore PRIVATE -fsanitize=fuzzer-no-link ${KB_FUZZ_FLAGS})
target_compile_options(kbanalysis PRIVATE -fsanitize=fuzzer-no-link ${KB_FUZZ_FLAGS})
target_compile_options(kbworkspace PRIVATE -fsanitize=fuzzer-no-link ${KB_FUZZ_FLAGS})

add_custom_target(fuzz_all)
foreach(name rules facts questions int session consultation cases)
  add_executable(fuzz_${name} ${CMAKE_CURRENT_SOURCE_DIR}/tests/fuzz/fuzz_${name}.cpp)
  target_link_libraries(fuzz_${name} PRIVATE kbworkspace)
  target_compile_options(fuzz_${name} PRIVATE -fsanitize=fuzzer ${KB_FUZZ_FLAGS})
  target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  add_dependencies(fuzz_all fuzz_${name})
endforeach()
