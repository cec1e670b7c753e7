# zolka_library(<name> DEPS <libs...>)
# One static library per source folder, built from every .cpp file in it.
# Include paths are relative to src/, so code writes #include "lens/point_lens.h".
function(zolka_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;EXTRA_OPTIONS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    # A folder whose code has not been written yet passes its layers through.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
    return()
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  if(ARG_EXTRA_OPTIONS)
    target_compile_options(${name} PRIVATE ${ARG_EXTRA_OPTIONS})
  endif()
endfunction()

# zolka_test_suite(<name> DIR <folder under tests/> DEPS <libs...>)
# One GoogleTest executable per test folder, built from every *_test.cpp in it.
function(zolka_test_suite name)
  cmake_parse_arguments(ARG "" "DIR" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_DIR}/*_test.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources} ${PROJECT_SOURCE_DIR}/tests/support/test_main.cpp)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} test_support GTest::gtest)
  add_dependencies(${name} zolka)
  # XWindowInner tests run inside XWindow.DrawsOnXvfb, on its X display.
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 TEST_FILTER "-XWindowInner.*"
                       PROPERTIES TIMEOUT 900)
endfunction()
