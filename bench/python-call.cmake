# The C++ side of the Python module's per-call overhead (bench-python.sh).
add_executable(python_call_bench ${CMAKE_CURRENT_LIST_DIR}/python-call-bench.cpp)
target_link_libraries(python_call_bench PRIVATE transkit_host)
