# Themes and documents: the two lists, the documents of a theme and the themes of a document.
target_sources(velt_content_units PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/TemaList.h
  ${CMAKE_CURRENT_LIST_DIR}/TemaList.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DocList.h
  ${CMAKE_CURRENT_LIST_DIR}/DocList.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TemaDoc.h
  ${CMAKE_CURRENT_LIST_DIR}/TemaDoc.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DocMove.h
  ${CMAKE_CURRENT_LIST_DIR}/DocMove.cpp
)
target_link_libraries(velt_content_units PUBLIC velt_widgets)
