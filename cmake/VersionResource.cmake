# Every program and shared library of the system carries a small version resource: a marked text
# block in its read-only data that FileVersionText() finds by reading the file, as the original
# platform read the version resource of a program file.
set(W260_VERSION_RESOURCE_IN ${CMAKE_CURRENT_LIST_DIR}/version_resource.cpp.in)

function(w260_add_version_resource target)
  set(W260_FILE_VERSION ${PROJECT_VERSION})
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}_version_resource.cpp)
  configure_file(${W260_VERSION_RESOURCE_IN} ${out} @ONLY)
  target_sources(${target} PRIVATE ${out})
endfunction()
