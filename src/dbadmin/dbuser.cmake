# The database user and administrator password commands.
target_sources(velt_dbadmin_units PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/Pass.h ${CMAKE_CURRENT_LIST_DIR}/Pass.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ChangePass.h ${CMAKE_CURRENT_LIST_DIR}/ChangePass.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DbUser.h ${CMAKE_CURRENT_LIST_DIR}/DbUser.cpp
)
