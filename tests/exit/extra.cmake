# The program that every way out is tried on: test_exit runs it with key
# scripts and signals, exit_tmux.py in a real terminal, where exit code 77
# (tmux missing) counts as skipped.
add_executable(ending_program ${CMAKE_CURRENT_LIST_DIR}/program/ending_program.cpp)
target_link_libraries(ending_program PRIVATE gesterr_handler)
add_dependencies(test_exit ending_program)
target_compile_definitions(test_exit PRIVATE ENDING_PROGRAM="$<TARGET_FILE:ending_program>")

find_package(Python3 COMPONENTS Interpreter REQUIRED)
foreach(case sighup_key window_closed window_closed_own_session sigterm_notice)
  add_test(NAME exit_tmux_${case}
           COMMAND Python3::Interpreter ${CMAKE_CURRENT_LIST_DIR}/exit_tmux.py
                   $<TARGET_FILE:ending_program> ${case})
  set_tests_properties(exit_tmux_${case} PROPERTIES TIMEOUT 60 SKIP_RETURN_CODE 77)
endforeach()
