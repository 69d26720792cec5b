# The question text import and the question search the editors share.
add_library(velt_questtext STATIC
  ${CMAKE_CURRENT_LIST_DIR}/QuestText.h
  ${CMAKE_CURRENT_LIST_DIR}/QuestText.cpp
)
target_include_directories(velt_questtext PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(velt_questtext PUBLIC Qt6::Core)
target_sources(velt_content_units PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/QuestImport.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QuestSearch.h
  ${CMAKE_CURRENT_LIST_DIR}/QuestSearch.cpp
)
target_link_libraries(velt_content_units PUBLIC velt_questtext)
