# Partial copies of the test-task base: by themes, by documents, by programs.
target_sources(velt_dbadmin_units PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/PartialCopy.h
  ${CMAKE_CURRENT_LIST_DIR}/PartialCopy.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PartialCopyWindow.h
  ${CMAKE_CURRENT_LIST_DIR}/PartialCopyWindow.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DBCopyTema.h
  ${CMAKE_CURRENT_LIST_DIR}/DBCopyTema.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DBCopyDoc.h
  ${CMAKE_CURRENT_LIST_DIR}/DBCopyDoc.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DBCopyProg.h
  ${CMAKE_CURRENT_LIST_DIR}/DBCopyProg.cpp
)
target_link_libraries(velt_dbadmin_units PUBLIC velt_widgets)
