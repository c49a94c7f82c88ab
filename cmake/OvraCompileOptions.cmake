# Warnings and sanitizers shared by every target of the project.
add_library(ovra_compile_options INTERFACE)
target_compile_options(ovra_compile_options INTERFACE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
                                                       -Woverloaded-virtual)
if(OVRA_WARNINGS_AS_ERRORS)
  target_compile_options(ovra_compile_options INTERFACE -Werror)
endif()
if(OVRA_SANITIZE)
  target_compile_options(ovra_compile_options INTERFACE -fsanitize=${OVRA_SANITIZE} -fno-omit-frame-pointer
                                                         -fno-sanitize-recover=all)
  target_link_options(ovra_compile_options INTERFACE -fsanitize=${OVRA_SANITIZE})
endif()

# Fuzzing builds (OVRA_BUILD_FUZZERS, clang only): every library gets libFuzzer's coverage
# instrumentation and the sanitizers; the fuzz targets add libFuzzer itself (fuzz/CMakeLists.txt).
if(OVRA_BUILD_FUZZERS)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "OVRA_BUILD_FUZZERS needs clang: configure with CC=clang CXX=clang++")
  endif()
  target_compile_options(ovra_compile_options INTERFACE -fsanitize=fuzzer-no-link,address,undefined
                                                         -fno-omit-frame-pointer -fno-sanitize-recover=all)
  target_link_options(ovra_compile_options INTERFACE -fsanitize=address,undefined)
endif()
