# Installs the public headers: the umbrella headers (OVRA_PUBLIC_ROOTS) and every ovra header they
# include, directly or through each other. A header no umbrella header reaches is internal and
# stays in the source tree. Run at install time (see OvraInstall.cmake), so it always follows the
# includes as they are now. Stops the install when a public header reaches a `detail/` header or
# includes pugixml or ODE: a host could not compile it with the installed files alone.
#
# Inputs: OVRA_PUBLIC_ROOTS (paths such as ovra/ovra.h), OVRA_HEADER_DIRS (the folders the paths are
# relative to: the source tree and the generated headers), OVRA_INCLUDE_DESTINATION (under the
# install prefix).

cmake_policy(VERSION 3.20)

set(queue ${OVRA_PUBLIC_ROOTS})
set(public "")
while(queue)
  list(POP_FRONT queue header)
  if(header IN_LIST public)
    continue()
  endif()
  list(APPEND public ${header})
  if(header MATCHES "(^|/)detail/")
    message(FATAL_ERROR "internal header ${header} is included by a public header")
  endif()

  set(path "")
  foreach(dir IN LISTS OVRA_HEADER_DIRS)
    if(EXISTS ${dir}/${header})
      set(path ${dir}/${header})
      break()
    endif()
  endforeach()
  if(NOT path)
    message(FATAL_ERROR "public header ${header} not found in ${OVRA_HEADER_DIRS}")
  endif()

  file(STRINGS ${path} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
  foreach(line IN LISTS includes)
    if(line MATCHES "[<\"](ovra/[^>\"]+)[>\"]")
      list(APPEND queue ${CMAKE_MATCH_1})
    elseif(line MATCHES "[<\"](pugixml[^>\"]*|ode/[^>\"]+)[>\"]")
      message(FATAL_ERROR "public header ${header} includes <${CMAKE_MATCH_1}>, which hosts do not have")
    endif()
  endforeach()

  get_filename_component(subdir ${header} DIRECTORY)
  file(INSTALL ${path} DESTINATION ${CMAKE_INSTALL_PREFIX}/${OVRA_INCLUDE_DESTINATION}/${subdir})
endwhile()
