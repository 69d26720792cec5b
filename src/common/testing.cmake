# Testing setup the content and the testing program share: the regulation card with the TestOpt
# statements, the list base and the staff base's lists.
target_sources(velt_common PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/EditList.h
  ${CMAKE_CURRENT_LIST_DIR}/EditList.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TestType.h
  ${CMAKE_CURRENT_LIST_DIR}/TestType.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RegulationList.h
  ${CMAKE_CURRENT_LIST_DIR}/RegulationList.cpp
  ${CMAKE_CURRENT_LIST_DIR}/StaffList.h
  ${CMAKE_CURRENT_LIST_DIR}/StaffList.cpp
)
target_link_libraries(velt_common PUBLIC velt_data)
