# ornix_add_test(NAME <name> LABEL <unit|integration|window|e2e> [QT] SOURCES ... LIBS ...)
# Builds one GoogleTest program and registers each of its tests with CTest under the label.
# QT gives the program a QApplication on the offscreen platform. The core-only build has unit tests
# alone, and they link no toolkit (checked here).
find_package(GTest REQUIRED)
include(GoogleTest)

function(ornix_add_test)
  cmake_parse_arguments(T "QT" "NAME;LABEL" "SOURCES;LIBS" ${ARGN})
  if(ORNIX_CORE_ONLY AND NOT T_LABEL STREQUAL "unit")
    return()
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  if(T_QT)
    set(main ornix_qt_test_main)
  else()
    set(main ornix_test_main)
  endif()
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} ornix_testing ${main})
  if(T_LABEL STREQUAL "unit")
    # A unit test runs in the sanitizer build, which has no toolkit: it links none.
    _ornix_link_closure(${T_NAME} closure)
    foreach(link IN LISTS closure)
      if(link MATCHES "${ORNIX_TOOLKIT_LINK}")
        message(FATAL_ERROR "unit test ${T_NAME} links ${link}: label it integration or link the core only")
      endif()
    endforeach()
  endif()
  target_compile_definitions(${T_NAME} PRIVATE ORNIX_FIXTURES_DIR="${ORNIX_FIXTURES_DIR}"
                                               ORNIX_BINARY_DIR="${PROJECT_BINARY_DIR}")
  gtest_discover_tests(${T_NAME}
    PROPERTIES LABELS ${T_LABEL} TIMEOUT 120
    DISCOVERY_TIMEOUT 60)
  add_dependencies(ornix_${T_LABEL}_tests ${T_NAME})
endfunction()
