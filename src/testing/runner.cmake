# The test runner: answering a drawn test against the measured clock.
target_sources(velt_testing_units PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/Testing.h
  ${CMAKE_CURRENT_LIST_DIR}/Testing.cpp
)
