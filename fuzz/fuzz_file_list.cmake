target_link_libraries(${name} PRIVATE launcher platform_io platform_json)
