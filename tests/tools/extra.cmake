# The tools' tests run the built tools on the demonstration's tables and on
# reports of the demonstration program.
add_dependencies(test_tools gesterr-dbf gesterr-log demo demo_tables)
