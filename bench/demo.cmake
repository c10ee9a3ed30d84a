# End to end: the scripted demonstration beside a minimal C program doing the
# same file work (demo_floor.c).
enable_language(C)
add_executable(demo_floor ${CMAKE_CURRENT_LIST_DIR}/demo_floor.c)
add_executable(bench_demo ${CMAKE_CURRENT_LIST_DIR}/demo.cpp)
target_include_directories(bench_demo PRIVATE ${PROJECT_SOURCE_DIR})
target_compile_definitions(bench_demo PRIVATE DEMO_PROGRAM="$<TARGET_FILE:demo>"
                                              DEMO_FLOOR="$<TARGET_FILE:demo_floor>")
add_dependencies(bench_demo demo demo_tables demo_floor)
add_dependencies(benchmarks bench_demo)
