# ornix_add_test(NAME <name> LABEL <unit|integration|window|e2e> [QT] SOURCES ... LIBS ...)
# Builds one GoogleTest program and registers each of its tests with CTest under the label.
# QT gives the program a QApplication on the offscreen platform. The core-only build has unit tests
# alone, and they link no toolkit (checked here).
find_package(GTest REQUIRED)
include(GoogleTest)

# Every test program parses GoogleTest, and a window test Qt Widgets too: with ORNIX_TEST_PCH they
# share one precompiled header of each kind, built with the test mains, which the test command's
# cold build takes a third less time for. Off by default: ccache does not cache a compilation
# that uses one unless told to (sloppiness pch_defines,time_macros).
option(ORNIX_TEST_PCH "Share precompiled GoogleTest and Qt headers between the test programs" OFF)
set(_ornix_test_headers <gtest/gtest.h> <gmock/gmock.h> <algorithm> <array> <chrono> <cstdint>
    <filesystem> <fstream> <functional> <memory> <optional> <sstream> <string> <thread> <vector>)
# The window mains hold Qt Widgets' share. QTest is left out, and the mains do not link it: its
# definitions name each test's own folder, and a header is only used where the definitions match.
set(_ornix_window_test_headers ${_ornix_test_headers} <QAction> <QApplication> <QCheckBox>
    <QComboBox> <QLabel> <QMainWindow> <QPushButton> <QTimer> <QWidget>)

# A precompiled header is used only with the settings it was made with. Qt asks for
# position-independent code and SDL defines _REENTRANT (what -pthread means), so every test program
# and both mains take them. With the header precompiled, GCC 12 reports false positives inside the
# standard library's std::string operator+ (array bounds, string overflow) that it keeps quiet
# otherwise: those two warnings are off for the test programs alone.
function(ornix_test_pch_settings target)
  target_compile_options(${target} PRIVATE -fPIC -Wno-array-bounds -Wno-stringop-overflow)
  target_compile_definitions(${target} PRIVATE _REENTRANT)
endfunction()

# `target` uses the header `main` was built with.
function(ornix_use_test_pch target main)
  ornix_test_pch_settings(${target})
  target_precompile_headers(${target} REUSE_FROM ${main})
endfunction()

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
  if(T_QT)
    target_link_libraries(${T_NAME} PRIVATE Qt6::Test)
  endif()
  if(ORNIX_TEST_PCH)
    ornix_use_test_pch(${T_NAME} ${main})
  endif()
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
