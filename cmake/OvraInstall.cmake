# Installs the public headers (the generated export headers included), the libraries, a CMake
# package (find_package(ovra CONFIG [COMPONENTS ...]) gives the ovra:: targets) and a pkg-config
# file. Everything installed is relocatable: the package and the pkg-config file find the prefix
# from their own location.
include(CMakePackageConfigHelpers)

set(OVRA_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/ovra)

get_property(ovra_targets GLOBAL PROPERTY OVRA_INSTALLED_TARGETS)
install(TARGETS ${ovra_targets} EXPORT ovraTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

# The public headers are the umbrella headers and what they include (CONTRIBUTING.md, "Public and
# internal headers"); everything else under src/ is internal and not installed.
set(OVRA_PUBLIC_ROOTS ovra/ovra.h ovra/backends/scenegraph.h ovra/backends/ode.h)
install(CODE "
  set(OVRA_PUBLIC_ROOTS \"${OVRA_PUBLIC_ROOTS}\")
  set(OVRA_HEADER_DIRS \"${PROJECT_SOURCE_DIR}/src;${PROJECT_BINARY_DIR}/include\")
  set(OVRA_INCLUDE_DESTINATION \"${CMAKE_INSTALL_INCLUDEDIR}\")
  include(\"${PROJECT_SOURCE_DIR}/cmake/OvraInstallHeaders.cmake\")")

install(EXPORT ovraTargets NAMESPACE ovra:: DESTINATION ${OVRA_INSTALL_CMAKEDIR})
# The tool has an export set of its own: the package has ovra::ovra-model only when it was built.
if(TARGET ovra-model)
  install(EXPORT ovraToolTargets NAMESPACE ovra:: DESTINATION ${OVRA_INSTALL_CMAKEDIR})
endif()

configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/ovraConfig.cmake.in
  ${PROJECT_BINARY_DIR}/ovraConfig.cmake
  INSTALL_DESTINATION ${OVRA_INSTALL_CMAKEDIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/ovraConfigVersion.cmake
  COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/ovraConfig.cmake ${PROJECT_BINARY_DIR}/ovraConfigVersion.cmake
  DESTINATION ${OVRA_INSTALL_CMAKEDIR})

# The pkg-config file names its prefix relative to its own folder (${pcfiledir}).
file(RELATIVE_PATH OVRA_PC_PREFIX_FROM_PCFILEDIR /${CMAKE_INSTALL_LIBDIR}/pkgconfig /)
string(REGEX REPLACE "/$" "" OVRA_PC_PREFIX_FROM_PCFILEDIR "${OVRA_PC_PREFIX_FROM_PCFILEDIR}")
configure_file(${PROJECT_SOURCE_DIR}/cmake/ovra.pc.in ${PROJECT_BINARY_DIR}/ovra.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/ovra.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
