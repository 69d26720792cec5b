# Writing a finished test's protocol and showing it in the short view.
target_sources(velt_testing_units PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ProtocolWrite.h
  ${CMAKE_CURRENT_LIST_DIR}/ProtocolWrite.cpp
)
