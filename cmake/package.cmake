# The CMake package of an installed tree: find_package(gesterr) gives the
# modules as gesterr::<name> (gesterr::handler brings every module it stands
# on), the table tool as gesterr::make_demo_tables and the folder of the
# machine profiles and table fixtures as GESTERR_DATA_DIR.
include(CMakePackageConfigHelpers)
set(GESTERR_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/gesterr)
set(GESTERR_DATA_INSTALL_DIR ${CMAKE_INSTALL_DATADIR}/gesterr)

install(DIRECTORY ${CMAKE_SOURCE_DIR}/data/machines DESTINATION ${GESTERR_DATA_INSTALL_DIR})
file(GLOB table_fixtures CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/*.txt)
install(FILES ${table_fixtures} DESTINATION ${GESTERR_DATA_INSTALL_DIR})

install(EXPORT gesterr-targets NAMESPACE gesterr:: DESTINATION ${GESTERR_PACKAGE_DIR})
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/gesterr-config.cmake.in
  ${CMAKE_BINARY_DIR}/gesterr-config.cmake
  INSTALL_DESTINATION ${GESTERR_PACKAGE_DIR}
  PATH_VARS GESTERR_DATA_INSTALL_DIR)
write_basic_package_version_file(${CMAKE_BINARY_DIR}/gesterr-config-version.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/gesterr-config.cmake ${CMAKE_BINARY_DIR}/gesterr-config-version.cmake
        DESTINATION ${GESTERR_PACKAGE_DIR})
