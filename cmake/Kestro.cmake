# Shared build rules: warnings, sanitizers and the one-library-per-folder layout.

add_compile_options(-Wall -Wextra -ffp-contract=off -fno-fast-math)
if(KESTRO_WERROR)
  add_compile_options(-Werror)
endif()
if(KESTRO_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined -fno-sanitize-recover=all)
endif()
if(KESTRO_FUZZ)
  # Libraries carry the fuzzer's coverage counters; the fuzz targets add the fuzzer's own main.
  # Everything else links the sanitizer runtimes, so the build-time tools still run.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined -fno-sanitize-recover=all)
endif()
if(KESTRO_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

# Environment every test runs in: the headless platform, a pilot so that no run waits in the
# pilot selection, and sanitizers that stop at the first fault.
set(KESTRO_TEST_ENV
  "KESTRO_PLATFORM=headless"
  "KESTRO_PILOT=Tester"
  "ASAN_OPTIONS=halt_on_error=1:abort_on_error=0:detect_leaks=1:strict_string_checks=1"
  "UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1"
  "TSAN_OPTIONS=halt_on_error=1")

# A sanitized program runs several times slower, and much slower again on a machine busy with
# the whole suite: the kill timers of the scripted runs (KESTRO_TIME_SCALE) and the tests'
# timeouts (kestro_scale_test_timeouts) stretch with it. They only ever catch a hung run.
if(KESTRO_SANITIZE)
  set(KESTRO_TIME_SCALE 3)
else()
  set(KESTRO_TIME_SCALE 1)
endif()
list(APPEND KESTRO_TEST_ENV "KESTRO_TIME_SCALE=${KESTRO_TIME_SCALE}")

# Multiplies the timeout of every test defined so far in the calling directory by
# KESTRO_TIME_SCALE; call it at the end of a directory's tests.
function(kestro_scale_test_timeouts)
  if(KESTRO_TIME_SCALE EQUAL 1)
    return()
  endif()
  get_property(tests DIRECTORY PROPERTY TESTS)
  foreach(test IN LISTS tests)
    get_test_property(${test} TIMEOUT timeout)
    if(timeout)
      math(EXPR timeout "${timeout} * ${KESTRO_TIME_SCALE}")
      set_tests_properties(${test} PROPERTIES TIMEOUT ${timeout})
    endif()
  endforeach()
endfunction()

# kestro_library(<folder> [DEPENDS <targets>...])
# Builds every .cpp under <folder> except its tests into kestro_<folder>, and every
# .cpp under any tests/ folder inside it into kestro_<folder>_tests, which links the
# test-support library (its entry point, scratch folders, scoped service fakes).
function(kestro_library name)
  cmake_parse_arguments(KL "" "" "DEPENDS" ${ARGN})
  set(dir ${CMAKE_SOURCE_DIR}/${name})
  file(GLOB_RECURSE all_sources CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.c)
  set(lib_sources "")
  set(test_sources "")
  foreach(src IN LISTS all_sources)
    file(RELATIVE_PATH rel ${dir} ${src})
    if(rel MATCHES "(^|/)tests/")
      list(APPEND test_sources ${src})
    elseif(rel MATCHES "^main/")
      # the program's entry point is built by the kestro target
    else()
      list(APPEND lib_sources ${src})
    endif()
  endforeach()
  if(NOT lib_sources)
    set(empty ${CMAKE_BINARY_DIR}/generated/${name}_empty.cpp)
    if(NOT EXISTS ${empty})
      file(WRITE ${empty} "// This library has no sources of its own.\n")
    endif()
    set(lib_sources ${empty})
  endif()
  add_library(kestro_${name} STATIC ${lib_sources})
  target_include_directories(kestro_${name} PUBLIC ${CMAKE_SOURCE_DIR})
  if(KL_DEPENDS)
    target_link_libraries(kestro_${name} PUBLIC ${KL_DEPENDS})
  endif()
  if(KESTRO_TESTS AND test_sources)
    add_executable(kestro_${name}_tests ${test_sources})
    target_link_libraries(kestro_${name}_tests PRIVATE kestro_${name} kestro_testsupport)
    target_compile_definitions(kestro_${name}_tests PRIVATE
      KESTRO_SOURCE_DIR="${CMAKE_SOURCE_DIR}" KESTRO_BINARY_DIR="${CMAKE_BINARY_DIR}")
    gtest_discover_tests(kestro_${name}_tests
      DISCOVERY_MODE PRE_TEST
      DISCOVERY_TIMEOUT 60
      PROPERTIES ENVIRONMENT "${KESTRO_TEST_ENV}" TIMEOUT 300)
  endif()
endfunction()
