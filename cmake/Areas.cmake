# Each layer is one library made of every .cpp file under its folder (its areas are subfolders),
# so a new file or area joins the build without editing a list that others edit too.

# pdk_layer_library(name kind [dependency...]): the library of the current folder, or nothing
# while the folder has no sources yet.
function(pdk_layer_library name kind)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    if(NOT sources)
        return()
    endif()
    add_library(${name} ${kind} ${sources})
    pdk_link_known(${name} PUBLIC ${ARGN})
endfunction()

# pdk_link_known(target scope library...): links each library, and stops the configuration on a
# name that is no target (a misspelt or not yet built layer), instead of dropping it.
function(pdk_link_known target scope)
    foreach(library ${ARGN})
        if(NOT TARGET ${library})
            message(FATAL_ERROR "${target}: no library named '${library}'")
        endif()
        target_link_libraries(${target} ${scope} ${library})
    endforeach()
endfunction()

# pdk_add_areas(folder...): adds each listed subfolder, in order, and stops the configuration on
# a name that is no subfolder with a CMakeLists.txt (a misspelt or removed area), instead of
# dropping it.
macro(pdk_add_areas)
    foreach(area ${ARGN})
        if(NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${area}/CMakeLists.txt)
            message(FATAL_ERROR "${CMAKE_CURRENT_SOURCE_DIR}: no area named '${area}'")
        endif()
        add_subdirectory(${area})
    endforeach()
endmacro()
