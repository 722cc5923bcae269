# The graphics area: pixman's region algebra (gdi/PixelRegion.h includes pixman.h).
pdk_system_package(PIXMAN pixman-1 PUBLIC)
# The C math library (the rounding and the square root of the drawing and text areas): loaded on
# demand like the libraries above, so a program that never draws or measures text does not map
# it at start. (The compiler driver's own -lm then links nothing: it is linked as needed.)
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libm.so.6
    OUTPUT_VARIABLE pdk_libm OUTPUT_STRIP_TRAILING_WHITESPACE)
pdk_system_library(MATH ${pdk_libm} "")
