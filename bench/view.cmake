# bench_view: times the grid adapter over a large result table (see bench_view.cpp); runs offscreen.
if(TARGET ririvar_view)
  add_executable(bench_view ${CMAKE_CURRENT_LIST_DIR}/bench_view.cpp)
  target_link_libraries(bench_view PRIVATE ririvar_view Qt6::Widgets)
endif()
