# Resources of the Windows executables.
#
# d3t_windows_manifest(target NAME name VERSION a.b.c.d DESCRIPTION text)
# embeds an application manifest (cmake/application.manifest.in) in target:
# it runs with the rights of the user who starts it (asInvoker), and it names
# the Windows versions the program is made for. A program with such a
# manifest gets no file or registry virtualization: a write that the system
# refuses fails instead of landing in the user's VirtualStore folder.
function(d3t_windows_manifest target)
  cmake_parse_arguments(M "" "NAME;VERSION;DESCRIPTION" "" ${ARGN})
  if(NOT M_NAME OR NOT M_VERSION OR NOT M_DESCRIPTION)
    message(FATAL_ERROR "d3t_windows_manifest(${target}): NAME, VERSION and DESCRIPTION are required")
  endif()
  set(D3T_MANIFEST_NAME ${M_NAME})
  set(D3T_MANIFEST_VERSION ${M_VERSION})
  set(D3T_MANIFEST_DESCRIPTION ${M_DESCRIPTION})
  set(manifest ${CMAKE_CURRENT_BINARY_DIR}/${target}.manifest)
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}_manifest.rc)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/application.manifest.in ${manifest} @ONLY)
  # Resource 1 of type RT_MANIFEST (24): the manifest the loader reads when
  # it creates the process.
  file(CONFIGURE OUTPUT ${rc} CONTENT "1 24 \"${manifest}\"\n" @ONLY)
  set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS ${manifest})
  target_sources(${target} PRIVATE ${rc})
endfunction()
