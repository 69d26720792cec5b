# The programs of one question, copying question sets between programs, and the pieces the
# program forms share.
target_sources(velt_content_units PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ProgForms.h
  ${CMAKE_CURRENT_LIST_DIR}/ProgForms.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QuestProg.h
  ${CMAKE_CURRENT_LIST_DIR}/QuestProg.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ProgCopy.h
  ${CMAKE_CURRENT_LIST_DIR}/ProgCopy.cpp
)
