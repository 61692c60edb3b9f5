# The checker's golden cases: one per row of its table, each a small base in tests/checks and the
# lines `kbconsult ... --check` must print for it (tests/checks/run_case.sh).
if(TARGET kbconsult)
  file(GLOB check_cases CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/checks/*.expect)
  foreach(expect ${check_cases})
    get_filename_component(case ${expect} NAME_WE)
    add_test(NAME checks.${case}
             COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/checks/run_case.sh
                     $<TARGET_FILE:kbconsult> ${CMAKE_CURRENT_SOURCE_DIR}/checks ${case})
    set_tests_properties(checks.${case} PROPERTIES TIMEOUT 60)
  endforeach()
endif()
