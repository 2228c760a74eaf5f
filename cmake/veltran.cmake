# Small helpers shared by the folders' CMakeLists.

# veltran_sources(<var> <dir>): every .cpp directly in <dir>, re-globbed at build time so a new
# file needs no edit of a CMakeLists.
function(veltran_sources out dir)
  file(GLOB _src CONFIGURE_DEPENDS ${dir}/*.cpp)
  set(${out} ${_src} PARENT_SCOPE)
endfunction()

# veltran_library(<name> <dir> [LINK libs...]): a static library of the .cpp files in <dir>;
# an interface library while the folder holds no source yet.
function(veltran_library name dir)
  cmake_parse_arguments(ARG "" "" "LINK" ${ARGN})
  veltran_sources(_src ${dir})
  if(_src)
    add_library(${name} STATIC ${_src})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_LINK})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_LINK})
  endif()
endfunction()
