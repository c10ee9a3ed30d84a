# Index benchmarks: opening cost, pages read by a seek, building beside std::sort.
add_executable(bench_index ${CMAKE_CURRENT_LIST_DIR}/index.cpp)
target_link_libraries(bench_index PRIVATE gesterr_db)
add_dependencies(benchmarks bench_index)
