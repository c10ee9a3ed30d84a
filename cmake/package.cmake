# The CMake package of an installed tree: find_package(gesterr) gives the
# modules as gesterr::<name> (gesterr::handler brings every module it stands
# on), the table tool as gesterr::make_demo_tables and the folder of the
# machine profiles and table fixtures as GESTERR_DATA_DIR; gesterr.pc gives
# the same link to pkg-config.
include(CMakePackageConfigHelpers)
set(GESTERR_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/gesterr)
set(GESTERR_DATA_INSTALL_DIR ${CMAKE_INSTALL_DATADIR}/gesterr)

install(DIRECTORY ${PROJECT_SOURCE_DIR}/data/machines DESTINATION ${GESTERR_DATA_INSTALL_DIR})
file(GLOB table_fixtures CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/data/*.txt)
install(FILES ${table_fixtures} DESTINATION ${GESTERR_DATA_INSTALL_DIR})

install(EXPORT gesterr-targets NAMESPACE gesterr:: DESTINATION ${GESTERR_PACKAGE_DIR})
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/gesterr-config.cmake.in
  ${PROJECT_BINARY_DIR}/gesterr-config.cmake
  INSTALL_DESTINATION ${GESTERR_PACKAGE_DIR}
  PATH_VARS GESTERR_DATA_INSTALL_DIR)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/gesterr-config-version.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/gesterr-config.cmake ${PROJECT_BINARY_DIR}/gesterr-config-version.cmake
        DESTINATION ${GESTERR_PACKAGE_DIR})
install(FILES ${CMAKE_CURRENT_LIST_DIR}/curses.cmake DESTINATION ${GESTERR_PACKAGE_DIR}
        RENAME gesterr-curses.cmake)

# gesterr.pc: the modules in link order, each after those that use it. A
# static module needs curses on the application's own link line; a shared
# one brings it itself. The prefix is found from the file's own folder, so
# the installed tree can move.
set(GESTERR_PC_LIBS)
foreach(module handler report probes ui platform get db screen dos pc rt host)
  string(APPEND GESTERR_PC_LIBS " -lgesterr_${module}")
endforeach()
string(STRIP "${GESTERR_PC_LIBS}" GESTERR_PC_LIBS)
if(BUILD_SHARED_LIBS)
  set(GESTERR_PC_CURSES Requires.private)
else()
  set(GESTERR_PC_CURSES Requires)
endif()
file(RELATIVE_PATH GESTERR_PC_TO_PREFIX /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
configure_file(${CMAKE_CURRENT_LIST_DIR}/gesterr.pc.in ${PROJECT_BINARY_DIR}/gesterr.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/gesterr.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
