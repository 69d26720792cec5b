# Embedded engine set-up and temporary bases made from the schema scripts.
target_sources(velt_testsupport PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/Embedded.h
  ${CMAKE_CURRENT_LIST_DIR}/Embedded.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TempBase.h
  ${CMAKE_CURRENT_LIST_DIR}/TempBase.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LegacyCountScript.h
)
# fb_shutdown at exit is called on the client library directly.
target_link_libraries(velt_testsupport PUBLIC velt_dbcreate ${FBCLIENT_LIBRARY})
