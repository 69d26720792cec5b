# The module frame the programs share: the single-running-module guard, the base form with its
# per-user layouts, the splash form, the about box and the module variables of the shared units.

add_library(velt_common STATIC
  ${CMAKE_CURRENT_LIST_DIR}/SharedState.h
  ${CMAKE_CURRENT_LIST_DIR}/SharedState.cpp
  ${CMAKE_CURRENT_LIST_DIR}/unique_utils.h
  ${CMAKE_CURRENT_LIST_DIR}/unique_utils.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BaseFormUnit.h
  ${CMAKE_CURRENT_LIST_DIR}/BaseFormUnit.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FormKit.h
  ${CMAKE_CURRENT_LIST_DIR}/FormKit.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Splash.h
  ${CMAKE_CURRENT_LIST_DIR}/Splash.cpp
  ${CMAKE_CURRENT_LIST_DIR}/About.h
  ${CMAKE_CURRENT_LIST_DIR}/About.cpp
)
target_include_directories(velt_common PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(velt_common PUBLIC Qt6::Widgets velt_app velt_widgets velt_fb velt_account)
