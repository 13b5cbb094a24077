# GoogleTest for the Windows cross build: no prebuilt library exists for the
# target, so it is built here from the GoogleTest sources that the build
# machine's package installs, giving the same targets find_package gives.
find_path(D3T_GTEST_SOURCE_DIR
  NAMES googletest/CMakeLists.txt
  PATHS /usr/src/googletest
  NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH
  DOC "GoogleTest source tree (with googletest/ inside) to build for the target")
if(NOT D3T_GTEST_SOURCE_DIR)
  message(FATAL_ERROR "GoogleTest sources not found; install the googletest package or set D3T_GTEST_SOURCE_DIR")
endif()
set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
add_subdirectory(${D3T_GTEST_SOURCE_DIR}/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
# The target's own tests must build warning-free; GoogleTest's do not matter.
target_compile_options(gtest PRIVATE -w)
target_compile_options(gtest_main PRIVATE -w)
# The GoogleTest tree defines GTest::gtest and GTest::gtest_main itself.
