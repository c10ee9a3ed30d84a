# The demonstration tables, made at build time beside the demo executable.
add_executable(make_demo_tables ${CMAKE_CURRENT_LIST_DIR}/make_demo_tables.cpp)
target_link_libraries(make_demo_tables PRIVATE gesterr_db)
install(TARGETS make_demo_tables EXPORT gesterr-targets RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
set(demo_table_files
  ${CMAKE_BINARY_DIR}/demo/EXEMPLE.DBF ${CMAKE_BINARY_DIR}/demo/EXEMPLE.DBT
  ${CMAKE_BINARY_DIR}/demo/NOM.NTX ${CMAKE_BINARY_DIR}/demo/VILLE.NTX
  ${CMAKE_BINARY_DIR}/demo/INFO.DBF ${CMAKE_BINARY_DIR}/demo/VILLES.DBF
  ${CMAKE_BINARY_DIR}/demo/VILLES.NTX)
add_custom_command(
  OUTPUT ${demo_table_files}
  COMMAND make_demo_tables ${CMAKE_SOURCE_DIR}/data ${CMAKE_BINARY_DIR}/demo
  DEPENDS make_demo_tables ${CMAKE_SOURCE_DIR}/data/exemple.txt ${CMAKE_SOURCE_DIR}/data/info.txt
          ${CMAKE_SOURCE_DIR}/data/villes.txt
  COMMENT "Demonstration tables")
add_custom_target(demo_tables ALL DEPENDS ${demo_table_files})
add_dependencies(demo demo_tables)
