# Warning and sanitizer flags shared by every target of the project.
add_library(antcorr_flags INTERFACE)
target_compile_options(antcorr_flags INTERFACE -Wall -Wextra -Wpedantic -Wshadow -Wconversion
  -Wno-sign-conversion)
if(ANTCORR_WERROR)
  target_compile_options(antcorr_flags INTERFACE -Werror)
endif()
if(ANTCORR_SANITIZE)
  target_compile_options(antcorr_flags INTERFACE -fsanitize=address,undefined
    -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  target_link_options(antcorr_flags INTERFACE -fsanitize=address,undefined)
endif()

# Fuzz builds instrument every library for coverage and check memory with AddressSanitizer.
if(ANTCORR_FUZZ)
  target_compile_options(antcorr_flags INTERFACE -fsanitize=fuzzer-no-link,address
    -fno-omit-frame-pointer)
  target_link_options(antcorr_flags INTERFACE -fsanitize=address)
endif()
