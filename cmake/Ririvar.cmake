# ririvar_add_test(NAME SOURCES file... [LIBS lib...] [ENV VAR=value...] [LABELS label...])
# One Qt Test executable linked with the test-support library, registered with CTest, run headless through
# scripts/run-qtest.sh: a program that skipped test functions is reported as skipped (exit code 77), never as
# passed, and fails in a CI run (CI=true).
set(RIRIVAR_QTEST_RUNNER ${PROJECT_SOURCE_DIR}/scripts/run-qtest.sh)

function(ririvar_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;ENV;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} ririvar_testsupport Qt6::Test)
  add_test(NAME ${name} COMMAND ${RIRIVAR_QTEST_RUNNER} $<TARGET_FILE:${name}>)
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;${T_ENV}"
    SKIP_RETURN_CODE 77
    TIMEOUT 600)
  if(T_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${T_LABELS}")
  endif()
endfunction()
