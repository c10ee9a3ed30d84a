# Index benchmarks: opening cost, pages read by a seek, building beside std::sort.
add_executable(bench_index ${CMAKE_CURRENT_LIST_DIR}/index.cpp)
target_link_libraries(bench_index PRIVATE gesterr_db)
add_dependencies(benchmarks bench_index)
# Index paths beside floors written by hand: seek, build, index-order scan, append.
add_executable(bench_index_paths ${CMAKE_CURRENT_LIST_DIR}/index_paths.cpp)
target_include_directories(bench_index_paths PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(bench_index_paths PRIVATE gesterr_db)
gesterr_program(bench_index_paths)
add_dependencies(benchmarks bench_index_paths)
