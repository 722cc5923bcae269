# The base area: dlopen for modules that are not the program's own.
target_link_libraries(platform PRIVATE ${CMAKE_DL_LIBS})
