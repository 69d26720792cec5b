# Test templates: the template list and the template composer.
target_sources(velt_content_units PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/TaskList.h
  ${CMAKE_CURRENT_LIST_DIR}/TaskList.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TaskCard.h
  ${CMAKE_CURRENT_LIST_DIR}/TaskCard.cpp
)
