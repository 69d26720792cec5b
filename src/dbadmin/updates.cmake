# Update packages of the test-task base: preparing, accepting and the change list.
target_sources(velt_dbadmin_units PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/UpdatePackage.h ${CMAKE_CURRENT_LIST_DIR}/UpdatePackage.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ChangeList.h ${CMAKE_CURRENT_LIST_DIR}/ChangeList.cpp)
