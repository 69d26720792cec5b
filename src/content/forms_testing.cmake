# Testing setup: the regulation list and the staff, department and post lists.
target_sources(velt_content_units PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/TestTypeList.h
  ${CMAKE_CURRENT_LIST_DIR}/TestTypeList.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PersList.h
  ${CMAKE_CURRENT_LIST_DIR}/PersList.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FirmList.h
  ${CMAKE_CURRENT_LIST_DIR}/FirmList.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PostList.h
  ${CMAKE_CURRENT_LIST_DIR}/PostList.cpp
)
