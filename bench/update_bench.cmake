add_executable(update_bench ${CMAKE_CURRENT_SOURCE_DIR}/update_bench.cpp)
target_link_libraries(update_bench PRIVATE launcher launcher_app host platform_engine platform_io
                                           platform_process benchmark::benchmark
                                           simdjson::simdjson libzip::zip)
