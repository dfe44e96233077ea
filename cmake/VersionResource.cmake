# Every program and shared library of the system carries a small version resource: a marked text
# block in its read-only data that FileVersionText() finds by reading the file, as the original
# platform read the version resource of a program file. A program also hands its resource to the
# foundation at start-up, so that asking for its own version never reads its (large) file.
set(W260_VERSION_RESOURCE_IN ${CMAKE_CURRENT_LIST_DIR}/version_resource.cpp.in)

function(w260_add_version_resource target)
  set(W260_FILE_VERSION ${PROJECT_VERSION})
  get_target_property(type ${target} TYPE)
  set(W260_VERSION_REGISTRATION "")
  if(type STREQUAL "EXECUTABLE")
    set(W260_VERSION_REGISTRATION
"namespace vq {
void RegisterProgramVersionResource(const char* sResource);
}
namespace {
const bool g_registered = (vq::RegisterProgramVersionResource(w260_version_resource), true);
}")
  endif()
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}_version_resource.cpp)
  configure_file(${W260_VERSION_RESOURCE_IN} ${out} @ONLY)
  target_sources(${target} PRIVATE ${out})
endfunction()
