# The module frame the programs share: the single-running-module guard, the base form with its
# per-user layouts, the splash form, the about box and the module variables of the shared units.

target_sources(velt_common PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/SharedState.h
  ${CMAKE_CURRENT_LIST_DIR}/SharedState.cpp
  ${CMAKE_CURRENT_LIST_DIR}/unique_utils.h
  ${CMAKE_CURRENT_LIST_DIR}/unique_utils.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BaseFormUnit.h
  ${CMAKE_CURRENT_LIST_DIR}/BaseFormUnit.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FormKit.h
  ${CMAKE_CURRENT_LIST_DIR}/FormKit.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MainFrame.h
  ${CMAKE_CURRENT_LIST_DIR}/MainFrame.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ModuleWindow.h
  ${CMAKE_CURRENT_LIST_DIR}/ModuleWindow.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DocCountGrid.h
  ${CMAKE_CURRENT_LIST_DIR}/DocCountGrid.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TemaScroll.h
  ${CMAKE_CURRENT_LIST_DIR}/TemaScroll.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Splash.h
  ${CMAKE_CURRENT_LIST_DIR}/Splash.cpp
  ${CMAKE_CURRENT_LIST_DIR}/About.h
  ${CMAKE_CURRENT_LIST_DIR}/About.cpp
)
