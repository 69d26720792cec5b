# Program printouts: the documents and questions of a program and the programs of a document.
target_sources(velt_content_units PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ProgPrint.h
  ${CMAKE_CURRENT_LIST_DIR}/ProgPrint.cpp
)
target_link_libraries(velt_content_units PUBLIC velt_widgets velt_report)
