# The protocol list, viewer and printout both programs show.
target_sources(velt_common PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ProtList.h
  ${CMAKE_CURRENT_LIST_DIR}/ProtList.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ProtView.h
  ${CMAKE_CURRENT_LIST_DIR}/ProtView.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ProtReport.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ProtPrintout.h
  ${CMAKE_CURRENT_LIST_DIR}/ProtPrintout.cpp
)
target_link_libraries(velt_common PUBLIC velt_data velt_report)
