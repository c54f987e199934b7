# bench_fetch: times fetching the benchmark's left.db through the database layer into a result table
# (see run-fetch.sh).
add_executable(bench_fetch ${CMAKE_CURRENT_LIST_DIR}/bench_fetch.cpp)
target_link_libraries(bench_fetch PRIVATE ririvar_platform)
