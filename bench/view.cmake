# bench_view: times the Comparison page on the benchmark databases made by gen.py (see run-view.sh).
add_executable(bench_view ${CMAKE_CURRENT_LIST_DIR}/bench_view.cpp)
target_link_libraries(bench_view PRIVATE ririvar_compareview ririvar_platform)
