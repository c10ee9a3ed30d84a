# The installed tree, and an application built against it outside the tree
# three ways (find_package, add_subdirectory, a plain Makefile with
# pkg-config), once with static and once with shared modules; each kind
# builds and installs the package once, in a build of its own.
foreach(kind static shared)
  add_test(NAME install_app_${kind}
    COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/install_app.sh ${kind} ${PROJECT_SOURCE_DIR}
            ${CMAKE_CXX_COMPILER} ${CMAKE_GENERATOR})
  set_tests_properties(install_app_${kind} PROPERTIES TIMEOUT 1200)
endforeach()

# The links of the README and of docs/*.md, anchors included.
find_package(Python3 COMPONENTS Interpreter REQUIRED)
add_test(NAME doc_links COMMAND Python3::Interpreter ${CMAKE_CURRENT_LIST_DIR}/doc_links.py ${PROJECT_SOURCE_DIR})
