# The question and answer editor and the all-answers viewer.
target_sources(velt_content_units PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/Quest.h
  ${CMAKE_CURRENT_LIST_DIR}/Quest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ViewAllAns.h
  ${CMAKE_CURRENT_LIST_DIR}/ViewAllAns.cpp
)
target_link_libraries(velt_content_units PUBLIC velt_widgets)
