# The link picker of the question editor.
target_sources(velt_content_units PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/SelectLibFile.h
  ${CMAKE_CURRENT_LIST_DIR}/SelectLibFile.cpp
)
