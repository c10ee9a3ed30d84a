# Report benchmarks: the demonstration's report beside a plain writer, and the
# database section over many work areas.
add_executable(bench_report ${CMAKE_CURRENT_LIST_DIR}/report.cpp)
target_link_libraries(bench_report PRIVATE demo_driver)
target_compile_definitions(bench_report PRIVATE GESTERR_BINARY_DIR="${PROJECT_BINARY_DIR}")
add_dependencies(benchmarks bench_report)
add_dependencies(bench_report demo_tables)
