# fray_library(NAME [FOLDERS folder...] [DEPS target...] [PRIVATE_DEPS target...] [SOURCES file...]
#               [TEST_DEPS target...])
# One static library per source folder: every .cpp of the folder (and of its detail/ folder) builds
# fray_NAME. Tests in tests/<folder>/*_test.cpp build fray_NAME_tests, discovered by CTest.
# FOLDERS (paths under src/) builds one library from several sibling folders whose classes refer to
# each other (the battle's match, units and modes); each folder keeps its own test program,
# fray_<folder>_tests.
function(fray_library name)
  cmake_parse_arguments(ARG "" "" "FOLDERS;DEPS;PRIVATE_DEPS;SOURCES;TEST_DEPS" ${ARGN})
  if(ARG_FOLDERS)
    set(folders ${ARG_FOLDERS})
  else()
    file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR}/src ${CMAKE_CURRENT_SOURCE_DIR})
    set(folders ${rel})
  endif()
  set(srcs "")
  foreach(folder IN LISTS folders)
    file(GLOB folder_srcs CONFIGURE_DEPENDS
      ${PROJECT_SOURCE_DIR}/src/${folder}/*.cpp ${PROJECT_SOURCE_DIR}/src/${folder}/*.c
      ${PROJECT_SOURCE_DIR}/src/${folder}/detail/*.cpp)
    list(APPEND srcs ${folder_srcs})
  endforeach()
  if(NOT srcs AND NOT ARG_SOURCES)
    message(STATUS "fray_${name}: no sources yet, skipped")
    return()
  endif()
  add_library(fray_${name} STATIC ${srcs} ${ARG_SOURCES})
  target_include_directories(fray_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(fray_${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})

  if(NOT FRAY_BUILD_TESTS)
    return()
  endif()
  foreach(folder IN LISTS folders)
    set(test_dir ${PROJECT_SOURCE_DIR}/tests/${folder})
    if(NOT EXISTS ${test_dir})
      continue()
    endif()
    if(ARG_FOLDERS)
      string(REPLACE "/" "_" test_name ${folder})
    else()
      set(test_name ${name})
    endif()
    file(GLOB test_srcs CONFIGURE_DEPENDS ${test_dir}/*_test.cpp ${test_dir}/support/*.cpp)
    if(NOT test_srcs)
      continue()
    endif()
    set(program fray_${test_name}_tests)
    add_executable(${program} ${test_srcs} ${PROJECT_SOURCE_DIR}/tests/common/test_environment.cpp)
    target_include_directories(${program} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    target_link_libraries(${program} PRIVATE fray_${name} ${ARG_TEST_DEPS} GTest::gmock GTest::gtest_main)
    target_compile_definitions(${program} PRIVATE
      FRAY_SOURCE_DIR="${PROJECT_SOURCE_DIR}" FRAY_ASSETS_DIR="${PROJECT_SOURCE_DIR}/assets"
      FRAY_TEST_DATA_DIR="${CMAKE_BINARY_DIR}/test-data")
    gtest_discover_tests(${program} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
      PROPERTIES ENVIRONMENT "FRAY_DATA_DIR=${CMAKE_BINARY_DIR}/test-data")
  endforeach()
endfunction()

# The lockstep boundary, checked on the link graph: a simulation library may link only the engine,
# the native libraries, the network layers, other simulation libraries and outside packages. A
# simulation library that reaches a service or presentation library stops the configure step.
set(FRAY_SIMULATION_LIBRARIES fray_math fray_core fray_physics fray_variables fray_actionplayer
    fray_battle)
# fray_engine_nav is part of the engine layer: buildings switch their navigation obstacle on and off.
set(FRAY_BELOW_SIMULATION fray_engine fray_engine_nav fray_native_plugin fray_native_cdll fray_net
    fray_net_protocol)

function(_fray_link_closure target out)
  set(seen "")
  set(queue ${target})
  while(queue)
    list(POP_FRONT queue current)
    if(NOT TARGET ${current} OR current IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${current})
    get_target_property(type ${current} TYPE)
    set(links "")
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(direct ${current} LINK_LIBRARIES)
      if(direct)
        list(APPEND links ${direct})
      endif()
    endif()
    get_target_property(iface ${current} INTERFACE_LINK_LIBRARIES)
    if(iface)
      list(APPEND links ${iface})
    endif()
    foreach(link IN LISTS links)
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" link "${link}")
      list(APPEND queue ${link})
    endforeach()
  endwhile()
  list(REMOVE_ITEM seen ${target})
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

function(fray_check_lockstep_boundary)
  foreach(lib IN LISTS FRAY_SIMULATION_LIBRARIES)
    if(NOT TARGET ${lib})
      continue()
    endif()
    _fray_link_closure(${lib} closure)
    foreach(dep IN LISTS closure)
      if(dep MATCHES "^fray_" AND NOT dep IN_LIST FRAY_SIMULATION_LIBRARIES AND NOT dep IN_LIST FRAY_BELOW_SIMULATION)
        message(FATAL_ERROR "lockstep boundary: simulation library ${lib} links ${dep}, which is above the "
                            "boundary (see docs/architecture.md)")
      endif()
    endforeach()
  endforeach()
endfunction()

# fray_link_whole(TARGET) links every game library that exists into TARGET whole: their classes
# register themselves for data files ($type) from static registrars that nothing else references,
# so an ordinary archive link would drop them. All archives sit between one pair of whole-archive
# options: repeated pairs are merged by CMake's option de-duplication, which once left only the
# first library whole.
set(FRAY_GAME_LIBRARIES fray_engine fray_engine_ui fray_engine_nav fray_math fray_core fray_physics
    fray_variables fray_actionplayer fray_net fray_net_protocol fray_battle fray_services fray_debug
    fray_dev fray_presentation fray_ui_battle)
function(fray_link_whole target)
  set(archives "")
  foreach(lib IN LISTS FRAY_GAME_LIBRARIES ARGN)
    if(TARGET ${lib})
      target_link_libraries(${target} PRIVATE ${lib})
      list(APPEND archives "$<TARGET_FILE:${lib}>")
    endif()
  endforeach()
  target_link_options(${target} PRIVATE "LINKER:--whole-archive" ${archives} "LINKER:--no-whole-archive")
endfunction()
