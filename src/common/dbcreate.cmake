# New bases from the schema scripts in db/, and the velt-createdb command.
add_library(velt_dbcreate STATIC
  ${CMAKE_CURRENT_LIST_DIR}/DbCreator.h
  ${CMAKE_CURRENT_LIST_DIR}/DbCreator.cpp
)
target_include_directories(velt_dbcreate PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(velt_dbcreate PUBLIC Qt6::Core velt_fb velt_account)
# The scripts travel inside the binary, so a base can be made from any folder.
qt_add_resources(velt_dbcreate velt_schemas
  PREFIX "/db"
  BASE ${CMAKE_SOURCE_DIR}/db
  FILES ${CMAKE_SOURCE_DIR}/db/btz.sql ${CMAKE_SOURCE_DIR}/db/person.sql ${CMAKE_SOURCE_DIR}/db/prot.sql
)

add_executable(velt-createdb ${CMAKE_CURRENT_LIST_DIR}/createdb_main.cpp)
target_link_libraries(velt-createdb PRIVATE velt_dbcreate velt_app)
