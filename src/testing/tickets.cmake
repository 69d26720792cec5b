# Testing from a stored template and by ticket set.
target_sources(velt_testing_units PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/TestHeader.h
  ${CMAKE_CURRENT_LIST_DIR}/TestHeader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ProgSets.h
  ${CMAKE_CURRENT_LIST_DIR}/ProgSets.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TaskList.h
  ${CMAKE_CURRENT_LIST_DIR}/TaskList.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QCardSet.h
  ${CMAKE_CURRENT_LIST_DIR}/QCardSet.cpp
)
