# The work-area tests read the demonstration tables that the build makes.
add_dependencies(test_db demo_tables)
# The system reaches tables through platform/db/workarea.h alone: none of its
# folders includes a header of the module's internals.
add_test(NAME db_internals_private
  COMMAND sh -c "! grep -rn 'platform/db/internal/' handler report probes ui examples demo"
  WORKING_DIRECTORY ${PROJECT_SOURCE_DIR})
