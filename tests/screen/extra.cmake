# The sample program that the front-end tests run: test_screen runs it with
# key scripts, tmux_test.py in a real terminal.
add_executable(sample_box ${CMAKE_CURRENT_LIST_DIR}/sample/sample_box.cpp)
target_link_libraries(sample_box PRIVATE gesterr_platform)
add_dependencies(test_screen sample_box)
target_compile_definitions(test_screen PRIVATE SAMPLE_BOX="$<TARGET_FILE:sample_box>")

# One test per way out of the program, each in its own tmux server; exit code
# 77 (tmux missing) counts as skipped.
find_package(Python3 COMPONENTS Interpreter REQUIRED)
foreach(case keys enter quit break error exception abort cancel cursor signals hangup_ignored
        eight_colours refused_dumb refused_no_cursor_addressing no_alternate_screen)
  add_test(NAME screen_tmux_${case}
           COMMAND Python3::Interpreter ${CMAKE_CURRENT_LIST_DIR}/tmux_test.py
                   $<TARGET_FILE:sample_box> ${case})
  set_tests_properties(screen_tmux_${case} PROPERTIES TIMEOUT 120 SKIP_RETURN_CODE 77)
endforeach()

# startup_test.cpp runs the start-up code in the test's own process.
target_link_libraries(test_screen PRIVATE gesterr_platform)
