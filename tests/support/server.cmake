# The private Firebird server of the server tests: started before the first test that needs it
# (velt_add_test ... SERVER) and stopped after the last one, whatever their outcome.
target_sources(velt_testsupport PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/FbServer.h
  ${CMAKE_CURRENT_LIST_DIR}/FbServer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ServerControl.h)

set(VELT_FBSERVER_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/fbserver.sh)
add_test(NAME fbserver_start COMMAND bash ${VELT_FBSERVER_SCRIPT} --ctest start ${CMAKE_BINARY_DIR}/fbserver)
add_test(NAME fbserver_stop COMMAND bash ${VELT_FBSERVER_SCRIPT} stop ${CMAKE_BINARY_DIR}/fbserver)
# 77: no server outside CI; the server tests then skip with the reason.
set_tests_properties(fbserver_start PROPERTIES FIXTURES_SETUP fbserver TIMEOUT 120 SKIP_RETURN_CODE 77)
set_tests_properties(fbserver_stop PROPERTIES FIXTURES_CLEANUP fbserver TIMEOUT 60)
