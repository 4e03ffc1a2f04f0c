# Helpers shared by every module's CMakeLists.

# Compile options for our own targets (not for third-party code).
function(glimvane_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(GLIMVANE_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# glimvane_library(NAME SOURCES ... [DEPS ...]): one static library per module; the repository
# root is the include root, so headers are included as "module/Header.h".
function(glimvane_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  if(ARG_DEPS)
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  endif()
  glimvane_warnings(${name})
endfunction()

# glimvane_test(NAME SOURCES ... [DEPS ...] [LABELS ...] [TIMEOUT s]): one GoogleTest executable;
# every test in it carries the given CTest labels (unit, gl, x11, audio, threads, slow).
function(glimvane_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;DEPS;LABELS" ${ARGN})
  if(NOT ARG_LABELS)
    set(ARG_LABELS unit)
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main
                        Threads::Threads)
  target_compile_definitions(${name} PRIVATE
    GLIMVANE_SOURCE_DIR="${PROJECT_SOURCE_DIR}" GLIMVANE_BINARY_DIR="${PROJECT_BINARY_DIR}")
  glimvane_warnings(${name})
  # Executables with a "threads" test also join the threads_tests target, which the
  # ThreadSanitizer build compiles alone.
  if("threads" IN_LIST ARG_LABELS)
    if(NOT TARGET threads_tests)
      add_custom_target(threads_tests)
    endif()
    add_dependencies(threads_tests ${name})
  endif()
  gtest_discover_tests(${name}
    PROPERTIES LABELS "${ARG_LABELS}" TIMEOUT ${ARG_TIMEOUT}
    DISCOVERY_TIMEOUT 60)
endfunction()

# glimvane_module(NAME [DIR dir] [DEPS ...] [EXCLUDE subfolders...]): a module library from every
# .cpp file below its folder (DIR defaults to the current folder), except those below the
# EXCLUDE subfolders (which build libraries of their own). Modules grow file by file without touching the
# build; a module with no sources yet is an interface library so that dependents configure.
function(glimvane_module name)
  cmake_parse_arguments(ARG "" "DIR" "DEPS;EXCLUDE" ${ARGN})
  if(NOT ARG_DIR)
    set(ARG_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${ARG_DIR}/*.cpp)
  foreach(excluded IN LISTS ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "^${ARG_DIR}/${excluded}/")
  endforeach()
  if(sources)
    glimvane_library(${name} SOURCES ${sources} DEPS ${ARG_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    if(ARG_DEPS)
      target_link_libraries(${name} INTERFACE ${ARG_DEPS})
    endif()
  endif()
endfunction()
