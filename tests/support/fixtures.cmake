# The fixtures suites of more than one area share: headers on the support's include path, and the
# dataset fixture compiled here once for all of them.
target_sources(velt_testsupport PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/DataFixture.h
  ${CMAKE_CURRENT_LIST_DIR}/DataFixture.cpp)
