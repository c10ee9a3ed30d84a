# The work-area tests read the demonstration tables that the build makes, and
# compare files with the Python DBF modules of the Debian packages.
add_dependencies(test_db demo_tables)
