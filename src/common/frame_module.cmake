# What the programs' main windows compute and do alike: paths, the menu font setting, the
# default look and the help documents; the program body they share.
target_sources(velt_common PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ModuleFrame.h
  ${CMAKE_CURRENT_LIST_DIR}/ModuleFrame.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ModuleMain.h
)
