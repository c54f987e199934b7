# bench_grid: times the grid adapter over a large result table (see bench_grid.cpp); runs offscreen.
if(TARGET ririvar_view)
  add_executable(bench_grid ${CMAKE_CURRENT_LIST_DIR}/bench_grid.cpp)
  target_link_libraries(bench_grid PRIVATE ririvar_view Qt6::Widgets)
endif()
