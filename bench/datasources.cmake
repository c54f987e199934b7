# bench_fetch_page: Fetch on a query page (offscreen) against the platform's copy alone, in one run (see
# run-fetch-page.sh).
add_executable(bench_fetch_page ${CMAKE_CURRENT_LIST_DIR}/bench_fetch_page.cpp)
target_link_libraries(bench_fetch_page PRIVATE ririvar_datasources ririvar_application)
