# The test composer and its program chooser.
target_sources(velt_testing_units PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/Lessons.h
  ${CMAKE_CURRENT_LIST_DIR}/Lessons.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ProgList.h
  ${CMAKE_CURRENT_LIST_DIR}/ProgList.cpp
)
