# Runs apvalidate on one file and checks that it ends normally with exit code 1 and prints every
# expected line. Arguments: -DAPVALIDATE=program -DFILE=file -DEXPECT=line;line...
execute_process(COMMAND ${APVALIDATE} ${FILE} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status STREQUAL "1")
  message(FATAL_ERROR "apvalidate ended with '${status}' (expected 1)\n${out}${err}")
endif()
foreach(line IN LISTS EXPECT)
  string(FIND "${out}" "${line}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "missing line: ${line}\nin:\n${out}")
  endif()
endforeach()
