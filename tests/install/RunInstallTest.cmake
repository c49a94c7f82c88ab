# cmake -P script run by the install test; see CMakeLists.txt beside it.
cmake_minimum_required(VERSION 3.20)

# run(<command...>): runs a command and stops the test with its output when it fails; the output
# is kept in run_output.
function(run)
  execute_process(COMMAND ${ARGV} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT result EQUAL 0)
    string(REPLACE ";" " " command "${ARGV}")
    message(FATAL_ERROR "failed (${result}): ${command}\n${output}")
  endif()
  message(STATUS "ok: ${ARGV0} ${ARGV1} ${ARGV2}")
  set(run_output "${output}" PARENT_SCOPE)
endfunction()

# expect_output(<text>): stops the test unless the last run printed <text>.
function(expect_output text)
  string(FIND "${run_output}" "${text}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "expected \"${text}\" in the output:\n${run_output}")
  endif()
endfunction()

# guide_block(<name> <out>): the fenced code block that follows the line
# "<!-- host: <name> -->" in docs/guide.md.
function(guide_block name out)
  file(READ ${OVRA_GUIDE} guide)
  string(FIND "${guide}" "<!-- host: ${name} -->" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "docs/guide.md has no block marked <!-- host: ${name} -->")
  endif()
  string(SUBSTRING "${guide}" ${at} -1 rest)
  if(NOT rest MATCHES "```[a-z+]*\n(.*)")
    message(FATAL_ERROR "no code block after <!-- host: ${name} --> in docs/guide.md")
  endif()
  set(rest "${CMAKE_MATCH_1}")
  string(FIND "${rest}" "\n```" end)
  string(SUBSTRING "${rest}" 0 ${end} block)
  set(${out} "${block}\n" PARENT_SCOPE)
endfunction()

set(prefix ${OVRA_WORK_DIR}/prefix)
set(jobs 4)
if(DEFINED ENV{OVRA_JOBS})
  set(jobs $ENV{OVRA_JOBS})
endif()
file(REMOVE_RECURSE ${OVRA_WORK_DIR})

set(config_args "")
if(OVRA_CONFIG)
  set(config_args --config ${OVRA_CONFIG})
endif()
run(${CMAKE_COMMAND} --install ${OVRA_BUILD_DIR} --prefix ${prefix} ${config_args})

# A build with sanitizers installs instrumented libraries; their hosts must be instrumented too.
set(host_flags "")
if(OVRA_SANITIZE)
  set(host_flags "-fsanitize=${OVRA_SANITIZE} -fno-omit-frame-pointer")
endif()
separate_arguments(sanitize_flags UNIX_COMMAND "${host_flags}")
set(host_cmake_args -DCMAKE_CXX_COMPILER=${OVRA_CXX_COMPILER} -DCMAKE_BUILD_TYPE=Debug
    "-DCMAKE_CXX_FLAGS=${host_flags}" "-DCMAKE_EXE_LINKER_FLAGS=${host_flags}"
    "-DCMAKE_SHARED_LINKER_FLAGS=${host_flags}")

# 1. The installed headers: internal ones absent, none reaching pugixml or ODE, each compiling on
#    its own with only the installed headers and Boost (the public dependency) to include.
set(include_dir ${prefix}/include)
if(EXISTS ${include_dir}/ovra/model/detail OR EXISTS ${include_dir}/ovra/data/dom/XmlNode.h
   OR EXISTS ${include_dir}/ovra/backends/ode/Body.h)
  message(FATAL_ERROR "internal headers were installed under ${include_dir}")
endif()
file(GLOB_RECURSE installed_headers RELATIVE ${include_dir} ${include_dir}/ovra/*)
set(header_sources "")
foreach(header IN LISTS installed_headers)
  file(STRINGS ${include_dir}/${header} bad REGEX "#[ \t]*include[ \t]*[<\"](pugixml|ode/|.*/detail/)")
  if(bad)
    message(FATAL_ERROR "installed header ${header} includes what a host does not have: ${bad}")
  endif()
  string(MAKE_C_IDENTIFIER ${header} stem)
  # Included twice: the second time proves the include guard.
  file(WRITE ${OVRA_WORK_DIR}/headers/${stem}.cpp "#include <${header}>\n#include <${header}>\n")
  list(APPEND header_sources ${stem}.cpp)
endforeach()
list(LENGTH installed_headers header_count)
if(header_count LESS 20)
  message(FATAL_ERROR "only ${header_count} headers installed: ${installed_headers}")
endif()
file(WRITE ${OVRA_WORK_DIR}/headers/CMakeLists.txt "
cmake_minimum_required(VERSION 3.20)
project(ovra_installed_headers LANGUAGES CXX)
find_package(Boost 1.74 REQUIRED)
add_library(headers OBJECT ${header_sources})
target_compile_features(headers PRIVATE cxx_std_17)
target_include_directories(headers PRIVATE ${include_dir})
target_link_libraries(headers PRIVATE Boost::headers)
")
run(${CMAKE_COMMAND} -S ${OVRA_WORK_DIR}/headers -B ${OVRA_WORK_DIR}/headers-build ${host_cmake_args})
run(${CMAKE_COMMAND} --build ${OVRA_WORK_DIR}/headers-build --parallel ${jobs})

# The guide's host: its CMakeLists.txt and main.cpp as docs/guide.md shows them, with the example
# assets beside them.
set(guide_host ${OVRA_WORK_DIR}/guide-host)
guide_block(CMakeLists.txt host_cmakelists)
guide_block(main.cpp host_main)
file(WRITE ${guide_host}/CMakeLists.txt "${host_cmakelists}")
file(WRITE ${guide_host}/main.cpp "${host_main}")
file(COPY ${OVRA_ASSETS_DIR}/ DESTINATION ${guide_host}/assets)
set(ship_model ${guide_host}/assets/ship.model)
set(host_says "hull actor at (")

# 2. The CMake package, with COMPONENTS; the tool checks the assets during the build when the
#    package has it.
run(${CMAKE_COMMAND} -S ${guide_host} -B ${OVRA_WORK_DIR}/guide-package -DCMAKE_PREFIX_PATH=${prefix}
    ${host_cmake_args})
run(${CMAKE_COMMAND} --build ${OVRA_WORK_DIR}/guide-package --parallel ${jobs})
if(OVRA_HAS_TOOL)
  expect_output("no problems found")
endif()
run(${OVRA_WORK_DIR}/guide-package/harbour ${ship_model})
expect_output("${host_says}")

# A component the package lacks fails find_package with a message that names it; an optional one
# does not.
file(WRITE ${OVRA_WORK_DIR}/components/CMakeLists.txt "
cmake_minimum_required(VERSION 3.20)
project(ovra_components LANGUAGES CXX)
find_package(ovra CONFIG COMPONENTS model OPTIONAL_COMPONENTS no_such_part)
if(NOT ovra_FOUND OR NOT ovra_model_FOUND OR ovra_no_such_part_FOUND)
  message(FATAL_ERROR \"optional components: ovra_FOUND=\${ovra_FOUND}\")
endif()
find_package(ovra CONFIG REQUIRED COMPONENTS model no_such_part)
")
execute_process(COMMAND ${CMAKE_COMMAND} -S ${OVRA_WORK_DIR}/components -B ${OVRA_WORK_DIR}/components-build
                        -DCMAKE_PREFIX_PATH=${prefix}
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(result EQUAL 0 OR NOT output MATCHES "no component 'no_such_part'")
  message(FATAL_ERROR "find_package(ovra COMPONENTS no_such_part) should fail naming it:\n${output}")
endif()
message(STATUS "ok: a missing component fails find_package")

# The second host: the targets, a host component type, the registries.
run(${CMAKE_COMMAND} -S ${OVRA_HOST_SOURCE_DIR} -B ${OVRA_WORK_DIR}/host-cmake -DCMAKE_PREFIX_PATH=${prefix}
    ${host_cmake_args})
run(${CMAKE_COMMAND} --build ${OVRA_WORK_DIR}/host-cmake)
run(${OVRA_WORK_DIR}/host-cmake/ovra_install_host)

# 3. ovra built as a part of the host's project: its tests, tool and examples stay off, so neither
#    GoogleTest nor CLI11 is looked for.
run(${CMAKE_COMMAND} -S ${guide_host} -B ${OVRA_WORK_DIR}/guide-subproject -DOVRA_SOURCE_DIR=${OVRA_SOURCE_DIR}
    ${host_cmake_args})
file(STRINGS ${OVRA_WORK_DIR}/guide-subproject/CMakeCache.txt cache
     REGEX "^(OVRA_BUILD_(TESTS|TOOLS|EXAMPLES)|GTest_DIR|CLI11_DIR)[:=]")
foreach(entry IN LISTS cache)
  if(NOT entry MATCHES "^OVRA_BUILD_[A-Z]+:BOOL=OFF$")
    message(FATAL_ERROR "a subproject build should leave tests, tools and examples off: ${cache}")
  endif()
endforeach()
run(${CMAKE_COMMAND} --build ${OVRA_WORK_DIR}/guide-subproject --parallel ${jobs})
run(${OVRA_WORK_DIR}/guide-subproject/harbour ${ship_model})
expect_output("${host_says}")

# 4. pkg-config, with the prefix found from the .pc file's own location, for a C++20 host: the flags
#    must not pin a standard.
file(GLOB_RECURSE pc_files ${prefix}/*/ovra.pc)
list(LENGTH pc_files pc_count)
if(NOT pc_count EQUAL 1)
  message(FATAL_ERROR "expected one installed ovra.pc, found: ${pc_files}")
endif()
get_filename_component(pc_dir ${pc_files} DIRECTORY)
set(ENV{PKG_CONFIG_PATH} ${pc_dir})
run(pkg-config --cflags --libs ovra)
string(STRIP "${run_output}" pc_flags)
if(pc_flags MATCHES "-std=")
  message(FATAL_ERROR "the pkg-config flags pin a language standard: ${pc_flags}")
endif()
separate_arguments(pc_flags UNIX_COMMAND "${pc_flags}")
run(pkg-config --variable=libdir ovra)
string(STRIP "${run_output}" libdir)
run(${OVRA_CXX_COMPILER} -std=c++20 ${sanitize_flags} ${guide_host}/main.cpp ${pc_flags} -Wl,-rpath,${libdir}
    -o ${OVRA_WORK_DIR}/harbour-cxx20)
run(${OVRA_WORK_DIR}/harbour-cxx20 ${ship_model})
expect_output("${host_says}")
