# Answers message boxes and modal dialogs: in the test process (DialogDriver) and, as a Qt
# generic plugin, inside a program that a test starts (tests/support/DialogDriverPlugin.cpp).
target_sources(velt_testsupport PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/DialogDriver.h
  ${CMAKE_CURRENT_LIST_DIR}/DialogDriver.cpp)
target_link_libraries(velt_testsupport PUBLIC Qt6::Widgets)

add_library(veltdialogdriver MODULE
  ${CMAKE_CURRENT_LIST_DIR}/DialogDriverPlugin.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DialogDriver.h
  ${CMAKE_CURRENT_LIST_DIR}/DialogDriver.cpp)
target_link_libraries(veltdialogdriver PRIVATE Qt6::Widgets)
target_include_directories(veltdialogdriver PRIVATE ${CMAKE_CURRENT_LIST_DIR})
# QT_PLUGIN_PATH=<build>/testplugins finds it as generic/libveltdialogdriver.so
set_target_properties(veltdialogdriver PROPERTIES
  LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/testplugins/generic)

