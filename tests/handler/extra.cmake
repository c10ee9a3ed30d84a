# The handler tests read the demonstration tables that the build makes; the
# scripted runs start the demonstration program itself.
add_dependencies(test_handler demo_tables)
add_test(NAME handler_demo_runs
  COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/handler/demo_runs.sh $<TARGET_FILE_DIR:demo>)
set_tests_properties(handler_demo_runs PROPERTIES TIMEOUT 60)
