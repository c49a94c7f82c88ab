# Installs headers, libraries, the tool, a CMake package (find_package(ovra CONFIG)) and a
# pkg-config file.
include(CMakePackageConfigHelpers)

get_property(ovra_targets GLOBAL PROPERTY OVRA_INSTALLED_TARGETS)
install(TARGETS ${ovra_targets} EXPORT ovraTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/src/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
  FILES_MATCHING PATTERN "*.h" PATTERN "ovraManager")
install(DIRECTORY ${PROJECT_BINARY_DIR}/include/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(EXPORT ovraTargets NAMESPACE ovra:: DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/ovra)

configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/ovraConfig.cmake.in
  ${PROJECT_BINARY_DIR}/ovraConfig.cmake
  INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/ovra)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/ovraConfigVersion.cmake
  COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/ovraConfig.cmake ${PROJECT_BINARY_DIR}/ovraConfigVersion.cmake
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/ovra)

configure_file(${PROJECT_SOURCE_DIR}/cmake/ovra.pc.in ${PROJECT_BINARY_DIR}/ovra.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/ovra.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
