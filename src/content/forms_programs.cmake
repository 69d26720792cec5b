# Training programs: the program list, a program's question set and the template clean-up.
target_sources(velt_content_units PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ProgList.h
  ${CMAKE_CURRENT_LIST_DIR}/ProgList.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ProgQuest.h
  ${CMAKE_CURRENT_LIST_DIR}/ProgQuest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ProgTasks.h
  ${CMAKE_CURRENT_LIST_DIR}/ProgTasks.cpp
)
target_link_libraries(velt_content_units PUBLIC velt_widgets velt_report)
