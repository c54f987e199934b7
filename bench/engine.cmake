# bench_engine: times the comparison engine on the benchmark databases made by gen.py (see run-engine.sh).
pkg_check_modules(SQLITE3 IMPORTED_TARGET sqlite3)
if(SQLITE3_FOUND)
  add_executable(bench_engine ${CMAKE_CURRENT_LIST_DIR}/bench_engine.cpp)
  target_link_libraries(bench_engine PRIVATE ririvar_engine PkgConfig::SQLITE3)
else()
  message(STATUS "sqlite3 development files not found: bench_engine is not built")
endif()
