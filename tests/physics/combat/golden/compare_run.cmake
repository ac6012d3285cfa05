# Runs `fray run SCENE --frames FRAMES` and compares its log (stderr) with the golden file.
# cmake -DFRAY=<fray> -DSCENE=<name> -DFRAMES=<n> -DGOLDEN=<file> -DACTUAL=<file> -P compare_run.cmake
execute_process(COMMAND ${FRAY} run ${SCENE} --frames ${FRAMES}
                RESULT_VARIABLE status OUTPUT_VARIABLE summary ERROR_VARIABLE log)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "fray run ${SCENE} failed (${status}):\n${summary}${log}")
endif()
file(READ ${GOLDEN} expected)
if(NOT log STREQUAL expected)
  file(WRITE ${ACTUAL} "${log}")
  message(FATAL_ERROR "the log of ${SCENE} differs from ${GOLDEN}; this run's log is in ${ACTUAL} "
                      "(diff them; a difference in a hexadecimal column is a determinism break)")
endif()
message(STATUS "${SCENE}: the log matches ${GOLDEN}")
