# Compiler launcher, linker, warnings and sanitizers for every target.

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
    set(CMAKE_C_COMPILER_LAUNCHER ${CCACHE_PROGRAM})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${CCACHE_PROGRAM})
endif()

# Linking large sanitized test executables dominates the build with the default linker.
find_program(MOLD_PROGRAM mold)
find_program(LLD_PROGRAM ld.lld)
if(MOLD_PROGRAM)
    add_link_options(-fuse-ld=mold)
elseif(LLD_PROGRAM)
    add_link_options(-fuse-ld=lld)
endif()
# The start-up code (static initialisers) and the cold code in sections of their own, as the
# default linker lays them out: a program's start touches a few pages of each library's code
# instead of every 64 KiB the system maps around each first touch (128 KiB less resident
# memory for platform/ alone).
if(MOLD_PROGRAM OR LLD_PROGRAM)
    add_link_options(LINKER:-z,keep-text-section-prefix)
endif()
# The functions a quick start runs (the static initialisers' callees, opening a set, the first
# lookup and its formatting; listed by bench/engine/lookup/start_order.py) laid out together at
# the head of each image's code: the start touches a few neighbouring pages, each page fault
# mapping the next ones, instead of a page in nearly every 64 KiB of the code. The sanitizer and
# fuzz builds keep the compiler's layout.
if(LLD_PROGRAM AND NOT MOLD_PROGRAM AND NOT PANDRIK_SANITIZE AND NOT PANDRIK_FUZZ)
    set(pdk_start_order ${PROJECT_SOURCE_DIR}/cmake/StartOrder.txt)
    add_compile_options(-ffunction-sections)
    add_link_options(LINKER:--symbol-ordering-file=${pdk_start_order}
        LINKER:--no-warn-symbol-ordering)
    # The list is read by the linker, not by the build: every image linked with it depends on
    # it, so a new list relinks them. Set once every folder has made its targets.
    function(pdk_link_depends_on_start_order folder)
        get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
        foreach(target IN LISTS targets)
            get_target_property(type ${target} TYPE)
            if(type MATCHES "^(EXECUTABLE|SHARED_LIBRARY|MODULE_LIBRARY)$")
                set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${pdk_start_order})
            endif()
        endforeach()
        get_property(folders DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
        foreach(inner IN LISTS folders)
            pdk_link_depends_on_start_order(${inner})
        endforeach()
    endfunction()
    cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR}
        CALL pdk_link_depends_on_start_order ${PROJECT_SOURCE_DIR})
endif()

# The C++ runtime is linked into each program and shared library of an optimised build: a
# program's start then maps, relocates and binds two system libraries fewer (libstdc++'s own
# start is most of the dynamic loader's work), and of the runtime only what it calls. A shared
# library keeps its copy's symbols to itself, so each image binds to its own runtime and none
# replaces another's. The unwinder stays the one shared libgcc_s, so an exception crosses the
# images as before. The sanitizer and fuzz builds keep the shared runtime their own runtimes
# expect.
option(PANDRIK_STATIC_CXX_RUNTIME "Link libstdc++ statically into programs and shared libraries"
    ON)
if(PANDRIK_STATIC_CXX_RUNTIME AND NOT PANDRIK_SANITIZE AND NOT PANDRIK_FUZZ
        AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_link_options(-static-libstdc++
        "$<$<IN_LIST:$<TARGET_PROPERTY:TYPE>,SHARED_LIBRARY;MODULE_LIBRARY>:-Wl,--exclude-libs,libstdc++.a>")
    set(PDK_STATIC_CXX_RUNTIME ON)
else()
    set(PDK_STATIC_CXX_RUNTIME OFF)
endif()

add_compile_options(-Wall -Wextra)
if(PANDRIK_WERROR)
    add_compile_options(-Werror)
endif()


if(PANDRIK_SANITIZE)
    set(sanitizers -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
    add_compile_options(${sanitizers} -O1 -g1)
    add_link_options(${sanitizers})
endif()

# The fuzz targets: every library gets coverage instrumentation (the targets link libFuzzer's
# main), AddressSanitizer and UndefinedBehaviorSanitizer.
if(PANDRIK_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "PANDRIK_FUZZ needs clang (CC=clang CXX=clang++)")
    endif()
    set(fuzz_sanitizers -fsanitize=address,undefined -fno-sanitize-recover=all
        -fno-omit-frame-pointer)
    add_compile_options(-fsanitize=fuzzer-no-link ${fuzz_sanitizers} -O1 -g1)
    add_link_options(${fuzz_sanitizers})
    # The window classes' Create and CreateEx take the arguments their kind needs and hide the
    # base's on purpose (the GCC build does not warn of it; clang's -Wall does).
    add_compile_options(-Wno-overloaded-virtual)
endif()
