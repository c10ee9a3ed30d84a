# The data-entry example run as its users run it: with key scripts
# (test_saisie), and under tmux for the Retry of its open error, where exit
# code 77 (tmux missing) counts as skipped.
add_dependencies(test_saisie saisie)
target_compile_definitions(test_saisie PRIVATE SAISIE_PROGRAM="$<TARGET_FILE:saisie>")

find_package(Python3 COMPONENTS Interpreter REQUIRED)
add_test(NAME saisie_tmux_retry
         COMMAND Python3::Interpreter ${CMAKE_CURRENT_LIST_DIR}/tmux_saisie.py $<TARGET_FILE:saisie>)
set_tests_properties(saisie_tmux_retry PROPERTIES TIMEOUT 60 SKIP_RETURN_CODE 77)
