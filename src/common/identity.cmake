# The identity probe behind every program's connection routine.
target_sources(velt_common PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/IdentityProbe.h
  ${CMAKE_CURRENT_LIST_DIR}/IdentityProbe.cpp
)
