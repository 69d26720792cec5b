# The draw and the marking of a test, without a window: the runner's core.
add_library(velt_testing_engine STATIC
  ${CMAKE_CURRENT_LIST_DIR}/TestEngine.h
  ${CMAKE_CURRENT_LIST_DIR}/TestEngine.cpp
)
target_include_directories(velt_testing_engine PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(velt_testing_engine PUBLIC velt_compose velt_common velt_data velt_app)
target_link_libraries(velt_testing_units PUBLIC velt_testing_engine)
