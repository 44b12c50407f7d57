# Helpers that turn folders into targets, so that adding a source file needs no edit of a CMakeLists.

# A static library of every .cpp below DIR (recursively).
function(velmar_library NAME DIR)
  file(GLOB_RECURSE _srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${DIR}/*.cpp)
  add_library(${NAME} STATIC ${_srcs})
  target_include_directories(${NAME} PUBLIC ${CMAKE_SOURCE_DIR})
endfunction()

# One GoogleTest executable per folder below tests/ that holds .cpp files (tests/support excluded):
# tests/velmar/gfx -> test_velmar_gfx. Every executable links the engine, the device layer and the
# test set-up of tests/support (with the file-format writers).
function(velmar_test_folders)
  file(GLOB_RECURSE _all CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/*.cpp)
  set(_dirs "")
  foreach(_f ${_all})
    get_filename_component(_d ${_f} DIRECTORY)
    file(RELATIVE_PATH _rel ${CMAKE_SOURCE_DIR}/tests ${_d})
    if(NOT _rel MATCHES "^support")
      list(APPEND _dirs ${_rel})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES _dirs)
  foreach(_rel ${_dirs})
    file(GLOB _srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${_rel}/*.cpp)
    string(REPLACE "/" "_" _name "test_${_rel}")
    add_executable(${_name} ${_srcs} ${VELMAR_DEFAULT_HOOKS})
    target_link_libraries(${_name} PRIVATE test_support velmar device GTest::gtest GTest::gtest_main)
    # Only the game's own tests link the game (it defines the engine's hooks, which other tests bring
    # themselves).
    if(_rel MATCHES "^game")
      target_link_libraries(${_name} PRIVATE game)
    endif()
    # Listing the tests of a program under an emulator on a busy machine can take more than the default
    # five seconds. A parameterised case is named by its suite's name generator alone: without
    # NO_PRETTY_VALUES the printed parameter (raw bytes of a struct) would join the name and make it differ
    # between builds and processors.
    gtest_discover_tests(${_name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
                         WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
                         PROPERTIES ENVIRONMENT "SDL_VIDEODRIVER=offscreen;SDL_AUDIODRIVER=disk")
  endforeach()
endfunction()

# Weak do-nothing versions of the game's hooks, compiled into every test, benchmark and fuzz program (not
# into an archive, so they are always there when the engine's objects ask for them).
set(VELMAR_DEFAULT_HOOKS ${CMAKE_SOURCE_DIR}/tests/support/default_game_hooks.cpp)
