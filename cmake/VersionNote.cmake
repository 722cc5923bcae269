# pdk_version_note(target): gives a program the note with the project's four version numbers,
# which the version calls of the platform read (the About box shows them).
set(PDK_VERSION_NOTE_SOURCE ${CMAKE_BINARY_DIR}/generated/VersionNote.cpp)
configure_file(${CMAKE_CURRENT_LIST_DIR}/VersionNote.cpp.in ${PDK_VERSION_NOTE_SOURCE} @ONLY)

function(pdk_version_note target)
    target_sources(${target} PRIVATE ${PDK_VERSION_NOTE_SOURCE})
endfunction()
