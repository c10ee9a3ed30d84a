# The README's settings tables, printed from the code's own declarations;
# the test readme_settings fails when the printer fails or prints no row, or
# when a printed row is missing from the README.
add_executable(settings_table ${CMAKE_CURRENT_LIST_DIR}/settings_table.cpp)
target_link_libraries(settings_table PRIVATE gesterr_pc)
add_test(NAME readme_settings
  COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/readme_settings.sh $<TARGET_FILE:settings_table>
          ${PROJECT_SOURCE_DIR}/README.md)
