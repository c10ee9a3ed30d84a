# The demonstration program run as its users run it: with a key script and
# screen dumps (test_demo), and in a real terminal under tmux, where exit code
# 77 (tmux missing) counts as skipped.
add_dependencies(test_demo demo)
target_compile_definitions(test_demo PRIVATE DEMO_PROGRAM="$<TARGET_FILE:demo>")

find_package(Python3 COMPONENTS Interpreter REQUIRED)
foreach(run quit stop sigterm)
  add_test(NAME demo_tmux_${run}
           COMMAND Python3::Interpreter ${CMAKE_CURRENT_LIST_DIR}/tmux_demo.py $<TARGET_FILE:demo> ${run})
  set_tests_properties(demo_tmux_${run} PROPERTIES TIMEOUT 60 SKIP_RETURN_CODE 77)
endforeach()

# The repository cloned afresh and its `make demo` run there, from nothing: a
# build of its own, so it runs alone and takes its time. That build is never
# sanitized, so the sanitizer build leaves it to the plain one.
if(NOT GESTERR_SANITIZE)
  add_test(NAME demo_fresh_clone
           COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/fresh_clone.sh ${PROJECT_SOURCE_DIR})
  set_tests_properties(demo_fresh_clone PROPERTIES TIMEOUT 1200 RUN_SERIAL TRUE)
endif()
