# Shared helpers of the build.
#
# tx_library(<name> SOURCES ... [DEPS ...] [PKG ...])
#   A static library for one folder. Sources are relative to the folder. Includes resolve from the
#   project root ("engine/core/Clock.h"). DEPS are other targets (PUBLIC); PKG are pkg-config
#   modules (PUBLIC, imported as PkgConfig::<module>).
#
# tx_test(<name> SOURCES ... [DEPS ...])
#   A GoogleTest binary. Every test process runs with a fresh temporary data folder of its own
#   (TX_DATA_DIR, XDG_DATA_HOME, XDG_CONFIG_HOME, HOME) under the build tree, never the user's;
#   tests/support/TestMain.cpp makes it.

set(TX_ROOT ${CMAKE_SOURCE_DIR})

function(tx_pkg module)
  if(NOT TARGET PkgConfig::${module})
    pkg_check_modules(${module} REQUIRED IMPORTED_TARGET GLOBAL ${module})
  endif()
endfunction()

function(tx_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PKG" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${TX_ROOT} ${CMAKE_BINARY_DIR}/generated)
  target_compile_definitions(${name} PUBLIC TX_SOURCE_DIR="${TX_ROOT}")
  target_link_libraries(${name} PUBLIC Threads::Threads ${ARG_DEPS})
  foreach(pkg IN LISTS ARG_PKG)
    tx_pkg(${pkg})
    target_link_libraries(${name} PUBLIC PkgConfig::${pkg})
  endforeach()
endfunction()

function(tx_test_main)
  if(NOT TARGET tx_test_main)
    add_library(tx_test_main STATIC ${TX_ROOT}/tests/support/TestMain.cpp)
    target_link_libraries(tx_test_main PUBLIC GTest::gtest)
  endif()
endfunction()

function(tx_test name)
  tx_test_main()
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${TX_ROOT} ${CMAKE_BINARY_DIR}/generated)
  target_compile_definitions(${name} PRIVATE TX_SOURCE_DIR="${TX_ROOT}")
  target_link_libraries(${name} PRIVATE tx_test_main GTest::gtest GTest::gmock Threads::Threads ${ARG_DEPS})
  set(data ${CMAKE_BINARY_DIR}/test-data/${name})
  file(MAKE_DIRECTORY ${data})
  # The environment is set by running every test through "cmake -E env": handed over as the
  # ENVIRONMENT property, gtest_discover_tests splits the list and only the first variable is set.
  set_property(TARGET ${name} PROPERTY CROSSCOMPILING_EMULATOR ${CMAKE_COMMAND} -E env
    TX_DATA_DIR=${data} XDG_DATA_HOME=${data}/xdg-data XDG_CONFIG_HOME=${data}/xdg-config
    HOME=${data}/home SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
    # Links the code opens go to a program that does nothing, never to a real browser.
    TX_URL_OPENER=true)
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${TX_ROOT}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    NO_PRETTY_VALUES)
endfunction()
