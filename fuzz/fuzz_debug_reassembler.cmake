target_link_libraries(${name} PRIVATE sdk_debugger)
