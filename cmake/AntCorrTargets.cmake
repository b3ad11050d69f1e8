# How the project's libraries and programs are declared: every source is named, and a source
# that lies in a folder without being named stops the configure, so that nothing is left out
# of a build without a word (a file added on one branch and a list edited on another).

# Fails the configure when a file of folder matching pattern (e.g. "*.cpp") is missing from
# the sources that follow, given as paths relative to folder.
function(antcorr_require_listed folder pattern)
  file(GLOB _present CONFIGURE_DEPENDS RELATIVE ${folder} ${folder}/${pattern})
  set(_missing ${_present})
  if(ARGN)
    list(REMOVE_ITEM _missing ${ARGN})
  endif()
  if(_missing)
    string(REPLACE ";" ", " _missing "${_missing}")
    message(FATAL_ERROR "${folder}: ${_missing} not named in its CMakeLists.txt")
  endif()
endfunction()

# Adds the static library antcorr_<name> (alias AntCorr::<name>) from the sources that follow,
# all of them in the calling folder. Its headers are named from the source root
# ("model/Records.h"); the libraries and packages it uses are linked by the caller.
function(antcorr_layer name)
  antcorr_require_listed(${CMAKE_CURRENT_SOURCE_DIR} "*.cpp" ${ARGN})
  add_library(antcorr_${name} STATIC ${ARGN})
  add_library(AntCorr::${name} ALIAS antcorr_${name})
  target_include_directories(antcorr_${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(antcorr_${name} PUBLIC antcorr_flags)
endfunction()

