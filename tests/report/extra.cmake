# The report of the demonstration program run for real: the golden report
# and the failures of the file on the host.
add_dependencies(test_report demo demo_tables)
add_test(NAME report_demo_runs
  COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/report/report_runs.sh $<TARGET_FILE_DIR:demo>
          ${CMAKE_CURRENT_SOURCE_DIR})
set_tests_properties(report_demo_runs PROPERTIES TIMEOUT 60)
