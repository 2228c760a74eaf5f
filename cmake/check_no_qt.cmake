# Fails when a file of engine/, or an algorithm file of depth3d/ or editing/ (anything outside
# their ui/ folders), or the codecs in app/io/ include the window toolkit.
file(GLOB_RECURSE _files
  ${ROOT}/engine/*.h ${ROOT}/engine/*.cpp
  ${ROOT}/depth3d/*.h ${ROOT}/depth3d/*.cpp
  ${ROOT}/editing/*.h ${ROOT}/editing/*.cpp
  ${ROOT}/app/io/*.h ${ROOT}/app/io/*.cpp)
set(_bad)
foreach(f ${_files})
  if(f MATCHES "/ui/")
    continue()
  endif()
  file(STRINGS ${f} _inc REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]Q")
  if(_inc)
    list(APPEND _bad ${f})
  endif()
endforeach()
if(_bad)
  string(REPLACE ";" "\n  " _msg "${_bad}")
  message(FATAL_ERROR "These files include Qt but must not:\n  ${_msg}")
endif()
message(STATUS "no Qt includes in the engine and algorithm files")
