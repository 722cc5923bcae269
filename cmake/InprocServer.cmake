# pdk_inproc_server(target OUTPUT_NAME name EXPORTS symbol...): makes a shared-library target an
# in-process server. Everything above platform/ is linked into it statically, so the library
# carries its own engine; to keep that copy private its symbols are hidden, a linker version
# script exports only the listed entry points, and references inside it bind to itself
# (-Bsymbolic), so neither a host's engine nor the library's binds to the other. The file is
# named exactly `name` (e.g. "Tessil.dll": an ordinary ELF file under the name the programs use).
# Entry points are declared with PDK_SERVER_EXPORT (platform/com/ComServerModule.h).
function(pdk_inproc_server target)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "OUTPUT_NAME" "EXPORTS")
    if(NOT arg_OUTPUT_NAME OR NOT arg_EXPORTS)
        message(FATAL_ERROR "pdk_inproc_server(${target}): OUTPUT_NAME and EXPORTS are needed")
    endif()
    list(JOIN arg_EXPORTS "; " exported)
    set(script ${CMAKE_CURRENT_BINARY_DIR}/${target}.exports)
    file(CONFIGURE OUTPUT ${script} CONTENT "{\n  global: ${exported};\n  local: *;\n};\n")
    set_target_properties(${target} PROPERTIES
        PREFIX ""
        SUFFIX ""
        OUTPUT_NAME ${arg_OUTPUT_NAME}
        CXX_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN ON
        LINK_DEPENDS ${script})
    target_link_options(${target} PRIVATE
        LINKER:--version-script=${script} LINKER:-Bsymbolic LINKER:--exclude-libs,ALL)
    target_link_libraries(${target} PRIVATE platform)
endfunction()
