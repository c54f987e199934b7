# The Comparison page and the two-field dialog, run under the window program's application object.
foreach(name tst_frameCompare tst_formShowTwoFields)
  ririvar_add_test(${name} SOURCES ${CMAKE_CURRENT_LIST_DIR}/${name}.cpp
    LIBS ririvar_compareview ririvar_application)
endforeach()
