# cmake -P script run by the install test; see CMakeLists.txt beside it.
cmake_minimum_required(VERSION 3.20)

# run(<command...>): runs a command and stops the test with its output when it fails.
function(run)
  execute_process(COMMAND ${ARGV} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT result EQUAL 0)
    string(REPLACE ";" " " command "${ARGV}")
    message(FATAL_ERROR "failed (${result}): ${command}\n${output}")
  endif()
  message(STATUS "ok: ${ARGV0} ${ARGV1} ${ARGV2}")
endfunction()

set(prefix ${OVRA_WORK_DIR}/prefix)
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

# 1. CMake package.
run(${CMAKE_COMMAND} -S ${OVRA_HOST_SOURCE_DIR} -B ${OVRA_WORK_DIR}/host-cmake
    -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_CXX_COMPILER=${OVRA_CXX_COMPILER} -DCMAKE_BUILD_TYPE=Debug
    "-DCMAKE_CXX_FLAGS=${host_flags}" "-DCMAKE_EXE_LINKER_FLAGS=${host_flags}")
run(${CMAKE_COMMAND} --build ${OVRA_WORK_DIR}/host-cmake)
run(${OVRA_WORK_DIR}/host-cmake/ovra_install_host)

# 2. pkg-config, with the prefix found from the .pc file's own location.
file(GLOB_RECURSE pc_files ${prefix}/*/ovra.pc)
list(LENGTH pc_files pc_count)
if(NOT pc_count EQUAL 1)
  message(FATAL_ERROR "expected one installed ovra.pc, found: ${pc_files}")
endif()
get_filename_component(pc_dir ${pc_files} DIRECTORY)
set(ENV{PKG_CONFIG_PATH} ${pc_dir})
execute_process(COMMAND pkg-config --cflags --libs ovra RESULT_VARIABLE result OUTPUT_VARIABLE pc_flags
                ERROR_VARIABLE pc_error OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "pkg-config --cflags --libs ovra failed: ${pc_error}")
endif()
separate_arguments(pc_flags UNIX_COMMAND "${pc_flags}")
separate_arguments(sanitize_flags UNIX_COMMAND "${host_flags}")
execute_process(COMMAND pkg-config --variable=libdir ovra OUTPUT_VARIABLE libdir OUTPUT_STRIP_TRAILING_WHITESPACE)
run(${OVRA_CXX_COMPILER} ${sanitize_flags} ${OVRA_HOST_SOURCE_DIR}/main.cpp ${pc_flags} -Wl,-rpath,${libdir}
    -o ${OVRA_WORK_DIR}/ovra_install_host_pc)
run(${OVRA_WORK_DIR}/ovra_install_host_pc)
