# The table tool's dump of a table of a million records beside pgdbf's and
# python3-dbfread's, in interleaved rounds.
add_executable(bench_dump ${CMAKE_CURRENT_LIST_DIR}/dump.cpp)
target_compile_definitions(bench_dump PRIVATE
  GESTERR_DBF_TOOL="$<TARGET_FILE:gesterr-dbf>" GESTERR_BENCH_TABLE="$<TARGET_FILE:bench_table>"
  GESTERR_DBFREAD_SCRIPT="${CMAKE_CURRENT_LIST_DIR}/dump_dbfread.py")
add_dependencies(bench_dump gesterr-dbf bench_table)
add_dependencies(benchmarks bench_dump)
