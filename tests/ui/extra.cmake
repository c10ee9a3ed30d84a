# The error dialog is tested with the kit it draws with: its one source is
# built into test_ui, so that the rest of the handler need not be ready.
if(TARGET test_ui)
  target_sources(test_ui PRIVATE ${CMAKE_SOURCE_DIR}/handler/error_msg.cpp)
endif()
