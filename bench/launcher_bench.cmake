add_executable(launcher_bench ${CMAKE_CURRENT_SOURCE_DIR}/launcher_bench.cpp)
target_link_libraries(launcher_bench PRIVATE launcher benchmark::benchmark OpenSSL::Crypto)
