# Update packages of the test-task base: preparing, accepting and the change list.
target_sources(velt_dbadmin_units PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/UpdatePrepare.h ${CMAKE_CURRENT_LIST_DIR}/UpdatePrepare.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UpdateAccept.h ${CMAKE_CURRENT_LIST_DIR}/UpdateAccept.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QuestNumbers.h ${CMAKE_CURRENT_LIST_DIR}/QuestNumbers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ChangeList.h ${CMAKE_CURRENT_LIST_DIR}/ChangeList.cpp)
