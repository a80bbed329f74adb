# add_qt_test(<name> SOURCES ... [LIBS ...] [LABELS ...] [TIMEOUT seconds])
# A Qt Test executable run headless with a pinned UTF-8 locale. Every test links the test support
# library, whose HV_TEST_MAIN installs the strict message-box and file-dialog hooks.
function(add_qt_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE hv_testsupport Qt6::Test ${ARG_LIBS})
  target_compile_definitions(${name} PRIVATE
    HV_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data"
    HV_TEST_BIN_DIR="${CMAKE_RUNTIME_OUTPUT_DIRECTORY}")
  harvella_warnings(${name})
  if(NOT HARVELLA_BUILD_TESTS)
    # A build for the benchmarks (release): the test target exists for others to refer to, but is
    # neither built by default nor registered.
    set_target_properties(${name} PROPERTIES EXCLUDE_FROM_ALL ON)
    return()
  endif()
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    TIMEOUT ${ARG_TIMEOUT}
    LABELS "${ARG_LABELS}"
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8;LANG=C.UTF-8;QT_ASSUME_STDERR_HAS_CONSOLE=1")
endfunction()
