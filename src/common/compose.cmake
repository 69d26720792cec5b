# The composition of a test by theme and document, shared by the template composer and the test
# composer; it needs neither a database nor a widget.
add_library(velt_compose STATIC
  ${CMAKE_CURRENT_LIST_DIR}/TemaDocModel.h
  ${CMAKE_CURRENT_LIST_DIR}/TemaDocModel.cpp
)
target_include_directories(velt_compose PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(velt_compose PUBLIC Qt6::Core)
target_link_libraries(velt_common PUBLIC velt_compose)
