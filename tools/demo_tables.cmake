# The tool that makes the demonstration tables (gesterr_demo_tables).
add_executable(make_demo_tables ${CMAKE_CURRENT_LIST_DIR}/make_demo_tables.cpp)
target_link_libraries(make_demo_tables PRIVATE gesterr_db)
install(TARGETS make_demo_tables EXPORT gesterr-targets RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
