# The training program chooser the testing and the learning program share.
target_sources(velt_common PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ProgramList.h
  ${CMAKE_CURRENT_LIST_DIR}/ProgramList.cpp
)
