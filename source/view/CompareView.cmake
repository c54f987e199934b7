# ririvar_compareview: the Comparison page (TframCompare) and the two-field dialog (TfrmShowTwoFields).
add_library(ririvar_compareview STATIC
  ${CMAKE_CURRENT_LIST_DIR}/frameCompare.h ${CMAKE_CURRENT_LIST_DIR}/frameCompare.cpp
  ${CMAKE_CURRENT_LIST_DIR}/formShowTwoFields.h ${CMAKE_CURRENT_LIST_DIR}/formShowTwoFields.cpp
)
target_include_directories(ririvar_compareview PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(ririvar_compareview PUBLIC ririvar_view ririvar_engine ririvar_shell Qt6::Widgets)
