# The Comparison page and the two-field dialog, run under the window program's application object.
foreach(name tst_frameCompare tst_formShowTwoFields)
  ririvar_add_test(${name} SOURCES ${CMAKE_CURRENT_LIST_DIR}/${name}.cpp
    LIBS ririvar_compareview ririvar_application)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/engine)
endforeach()

# view_shots: pictures of the Comparison page at each step, for review (scripts/screenshots-compare.sh).
add_executable(view_shots ${CMAKE_CURRENT_LIST_DIR}/view_shots.cpp)
target_link_libraries(view_shots PRIVATE ririvar_compareview ririvar_platform Qt6::Test)
