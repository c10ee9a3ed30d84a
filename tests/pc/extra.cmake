# A program that shows what it sees of the machine, run scripted under each
# shipped profile; its screen is compared with what the profile describes.
add_executable(machine_facts ${CMAKE_CURRENT_LIST_DIR}/sample/machine_facts.cpp)
target_link_libraries(machine_facts PRIVATE gesterr_platform)
foreach(profile xt at 486)
  add_test(NAME pc_profile_run_${profile}
    COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/profile_runs.sh $<TARGET_FILE:machine_facts>
            ${PROJECT_SOURCE_DIR}/data/machines/${profile}.profile
            ${CMAKE_CURRENT_LIST_DIR}/expected/${profile}.txt)
  set_tests_properties(pc_profile_run_${profile} PROPERTIES TIMEOUT 30)
endforeach()

# A bad profile line stops the program before it starts: file, line and
# cause on standard error, exit code 2.
add_test(NAME pc_profile_run_bad_line
  COMMAND sh -c "printf '[services]\\nint12.kb = 9999\\n' > bad.profile; MORVANE_MACHINE=bad.profile MORVANE_KEYS='{ENTER}' $<TARGET_FILE:machine_facts> </dev/null 2> err; rc=$?; test $rc = 2 && test \"$(cat err)\" = 'bad.profile:2: value 9999 out of range 16 to 640'"
  WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})

# profile_file_test.cpp runs the machine-facts program under hostile profiles.
add_dependencies(test_pc machine_facts)
target_compile_definitions(test_pc PRIVATE MACHINE_FACTS="$<TARGET_FILE:machine_facts>")
