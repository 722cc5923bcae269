# The base area: dlopen for modules that are not the program's own.
target_link_libraries(platform PRIVATE ${CMAKE_DL_LIBS})
# The unwinder, loaded on demand where the C++ runtime is linked into each image (see
# platform/CMakeLists.txt); recorded here by its shared-object name only.
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libgcc_s.so.1
    OUTPUT_VARIABLE pdk_libgcc_s OUTPUT_STRIP_TRAILING_WHITESPACE)
pdk_system_library(UNWINDER ${pdk_libgcc_s} "")
