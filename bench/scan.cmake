# Table benchmarks: opening cost and a full scan beside python3-dbfread.
add_executable(bench_scan ${CMAKE_CURRENT_LIST_DIR}/scan.cpp)
target_link_libraries(bench_scan PRIVATE gesterr_db)
add_dependencies(benchmarks bench_scan)
