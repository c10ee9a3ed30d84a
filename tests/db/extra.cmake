# The work-area tests read the demonstration tables that the build makes.
add_dependencies(test_db demo_tables)
