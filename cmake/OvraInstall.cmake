# Installs headers (the generated export headers included), the libraries, a CMake package
# (find_package(ovra CONFIG) gives the ovra:: targets) and a pkg-config file. Everything installed is
# relocatable: the package and the pkg-config file find the prefix from their own location.
include(CMakePackageConfigHelpers)

set(OVRA_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/ovra)

get_property(ovra_targets GLOBAL PROPERTY OVRA_INSTALLED_TARGETS)
install(TARGETS ${ovra_targets} EXPORT ovraTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/src/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
  FILES_MATCHING PATTERN "*.h" PATTERN "ovraManager")
install(DIRECTORY ${PROJECT_BINARY_DIR}/include/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
  FILES_MATCHING PATTERN "*.h")
install(EXPORT ovraTargets NAMESPACE ovra:: DESTINATION ${OVRA_INSTALL_CMAKEDIR})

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
