# ovra_add_library(<target> ALIAS <name> EXPORT_HEADER <path under src/> DIRS <dirs under src/ovra/>...
#                  [PUBLIC_DEPS ...] [PRIVATE_DEPS ...])
# Makes a shared library of every .cpp in the listed folders, with hidden symbols and a generated
# export header, installed with the project's CMake package.
function(ovra_add_library target)
  cmake_parse_arguments(ARG "" "ALIAS;EXPORT_HEADER" "DIRS;PUBLIC_DEPS;PRIVATE_DEPS" ${ARGN})
  set(sources "")
  foreach(dir IN LISTS ARG_DIRS)
    file(GLOB dir_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/ovra/${dir}/*.cpp)
    list(APPEND sources ${dir_sources})
  endforeach()
  if(NOT sources)
    # A library whose parts have not landed yet still builds, so its dependents link.
    set(placeholder ${PROJECT_BINARY_DIR}/placeholders/${target}.cpp)
    file(WRITE ${placeholder} "// ${target} has no sources yet\n")
    list(APPEND sources ${placeholder})
  endif()
  add_library(${target} SHARED ${sources})
  add_library(ovra::${ARG_ALIAS} ALIAS ${target})
  set_target_properties(${target} PROPERTIES
    EXPORT_NAME ${ARG_ALIAS}
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    INSTALL_RPATH "$ORIGIN"
    VERSION ${PROJECT_VERSION}
    SOVERSION ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR})
  string(TOUPPER ${target} upper)
  generate_export_header(${target}
    BASE_NAME ${upper}
    EXPORT_MACRO_NAME ${upper}_EXPORT
    EXPORT_FILE_NAME ${PROJECT_BINARY_DIR}/include/${ARG_EXPORT_HEADER})
  target_include_directories(${target} PUBLIC
    $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/src>
    $<BUILD_INTERFACE:${PROJECT_BINARY_DIR}/include>
    $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
  # The headers use C++17: users of the library get it as a usage requirement (or their later one).
  target_compile_features(${target} PUBLIC cxx_std_17)
  # Calls between a library's own exported functions go straight to them, not through the PLT:
  # nothing is meant to interpose on the library's symbols.
  target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU,Clang>:-fno-semantic-interposition>)
  target_link_libraries(${target} PUBLIC ${ARG_PUBLIC_DEPS} PRIVATE ${ARG_PRIVATE_DEPS}
                        $<BUILD_INTERFACE:ovra_compile_options>)
  set_property(GLOBAL APPEND PROPERTY OVRA_INSTALLED_TARGETS ${target})
endfunction()
