# The system's database account (DbUserName, DbPassword).
add_library(velt_account STATIC
  ${CMAKE_CURRENT_LIST_DIR}/DbAccount.h
  ${CMAKE_CURRENT_LIST_DIR}/DbAccount.cpp
)
target_include_directories(velt_account PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(velt_account PUBLIC Qt6::Core)
