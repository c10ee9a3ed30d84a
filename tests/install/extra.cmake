# The installed tree, and an application built against it outside the tree.
add_test(NAME install_app
  COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/install_app.sh ${CMAKE_BINARY_DIR} ${CMAKE_SOURCE_DIR}
          ${CMAKE_CXX_COMPILER} ${CMAKE_GENERATOR})
set_tests_properties(install_app PROPERTIES TIMEOUT 300)
