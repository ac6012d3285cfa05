# fray_library(NAME [DEPS target...] [SOURCES file...])
# One static library per source folder: every .cpp of the folder (and of its detail/ folder) builds
# fray_NAME. Tests in tests/<folder>/*_test.cpp build fray_NAME_tests, discovered by CTest.
function(fray_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE_DEPS;SOURCES;TEST_DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c
    ${CMAKE_CURRENT_SOURCE_DIR}/detail/*.cpp)
  if(NOT srcs AND NOT ARG_SOURCES)
    message(STATUS "fray_${name}: no sources yet, skipped")
    return()
  endif()
  add_library(fray_${name} STATIC ${srcs} ${ARG_SOURCES})
  target_include_directories(fray_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(fray_${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})

  file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR}/src ${CMAKE_CURRENT_SOURCE_DIR})
  set(test_dir ${PROJECT_SOURCE_DIR}/tests/${rel})
  if(FRAY_BUILD_TESTS AND EXISTS ${test_dir})
    file(GLOB test_srcs CONFIGURE_DEPENDS ${test_dir}/*_test.cpp ${test_dir}/support/*.cpp)
    if(test_srcs)
      add_executable(fray_${name}_tests ${test_srcs})
      target_include_directories(fray_${name}_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests)
      target_link_libraries(fray_${name}_tests PRIVATE fray_${name} ${ARG_TEST_DEPS} GTest::gmock GTest::gtest_main)
      target_compile_definitions(fray_${name}_tests PRIVATE
        FRAY_SOURCE_DIR="${PROJECT_SOURCE_DIR}" FRAY_ASSETS_DIR="${PROJECT_SOURCE_DIR}/assets")
      gtest_discover_tests(fray_${name}_tests DISCOVERY_TIMEOUT 60
        PROPERTIES ENVIRONMENT "FRAY_ASSETS_DIR=${PROJECT_SOURCE_DIR}/assets;FRAY_DATA_DIR=${CMAKE_BINARY_DIR}/test-data")
    endif()
  endif()
endfunction()
