# Rows of a query or a dataset as text, for comparing with what a test expects.
target_sources(velt_testsupport PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/Rows.h
  ${CMAKE_CURRENT_LIST_DIR}/Rows.cpp)
target_link_libraries(velt_testsupport PUBLIC velt_data)
