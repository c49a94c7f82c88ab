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
