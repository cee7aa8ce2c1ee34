add_executable(update_bench ${CMAKE_CURRENT_SOURCE_DIR}/update_bench.cpp)
target_link_libraries(update_bench PRIVATE launcher platform_io benchmark::benchmark simdjson::simdjson)
