# Pictures of screen dumps: the library that reads console fonts and draws
# and writes them, and the command screen_png.
find_package(PNG REQUIRED)
find_package(ZLIB REQUIRED)
add_library(screen_picture STATIC ${CMAKE_CURRENT_LIST_DIR}/screen_picture.cpp)
target_include_directories(screen_picture PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(screen_picture PUBLIC PNG::PNG ZLIB::ZLIB)
add_executable(screen_png ${CMAKE_CURRENT_LIST_DIR}/screen_png.cpp)
target_link_libraries(screen_png PRIVATE screen_picture)

# The README's pictures, remade from scripted runs of the built programs and
# compared with the committed ones.
add_test(NAME readme_pictures
  COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/readme_pictures.sh ${PROJECT_BINARY_DIR} ${PROJECT_SOURCE_DIR}/docs/pictures)
set_tests_properties(readme_pictures PROPERTIES TIMEOUT 60)
