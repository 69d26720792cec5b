# The administration benchmarks: programs of their own, not part of velt-bench, because the
# job's units bring widgets (save dialog, progress window) that velt-bench keeps out. Each links
# the shared workspace, the bare copy and the kit. Benchmarks, not tests: built with the project,
# never registered with CTest.
include_guard(GLOBAL)

function(velt_admin_bench name)
  set(admin ${CMAKE_CURRENT_FUNCTION_LIST_DIR})
  set(parent ${admin}/..)
  velt_bench(${name} SOURCES ${ARGN}
    ${admin}/AdminBench.h ${admin}/AdminBench.cpp ${admin}/BareCopy.h ${admin}/BareCopy.cpp
    ${parent}/Benches.h ${parent}/Benches.cpp
    LIBS velt_dbadmin_units)
  target_include_directories(${name} PRIVATE ${admin})
endfunction()
