# Many processes on one shared table: operations per second at 1, 2, 4 and
# 8 processes, and the stress test's checks afterwards.
add_executable(bench_shared ${CMAKE_CURRENT_LIST_DIR}/shared.cpp)
target_link_libraries(bench_shared PRIVATE gesterr_db)
target_include_directories(bench_shared PRIVATE ${PROJECT_SOURCE_DIR})
target_compile_definitions(bench_shared PRIVATE GESTERR_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
add_dependencies(benchmarks bench_shared)
