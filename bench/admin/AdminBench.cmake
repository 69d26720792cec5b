# The administration benchmarks: programs of their own, not part of velt-bench, because the
# job's units bring widgets (save dialog, progress window) that velt-bench keeps out. Each links
# the shared workspace, the bare copy and the synthetic base. Benchmarks, not tests: built with
# the project, never registered with CTest.
include_guard(GLOBAL)

function(velt_admin_bench name)
  set(admin ${CMAKE_CURRENT_FUNCTION_LIST_DIR})
  set(parent ${admin}/..)
  add_executable(${name} ${ARGN}
    ${admin}/AdminBench.h ${admin}/AdminBench.cpp ${admin}/BareCopy.h ${admin}/BareCopy.cpp
    ${parent}/Benches.h ${parent}/Benches.cpp
    ${parent}/Harness.h ${parent}/Harness.cpp
    ${parent}/Synthetic.h ${parent}/Synthetic.cpp
    ${parent}/Random.h ${parent}/Random.cpp
    ${parent}/Bare.h ${parent}/Bare.cpp)
  target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR} ${admin} ${parent} ${FIREBIRD_INCLUDE_DIR})
  target_link_libraries(${name} PRIVATE velt_dbadmin_units velt_dbcreate velt_account ${FBCLIENT_LIBRARY})
endfunction()
