# Every folder lists its sources by globbing its own files; CONFIGURE_DEPENDS keeps new files picked up.
function(zq_glob_sources out dir)
  file(GLOB _src CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.c)
  set(${out} ${_src} PARENT_SCOPE)
endfunction()
