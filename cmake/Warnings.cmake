# Our own targets build with every warning on; third-party code does not see
# these flags (they are attached per target, never globally).
add_library(ulo_warnings INTERFACE)
target_compile_options(ulo_warnings INTERFACE -Wall -Wextra -Wpedantic)

add_library(ulo_sanitizers INTERFACE)
if(ULO_SANITIZE)
  target_compile_options(ulo_sanitizers INTERFACE
    -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(ulo_sanitizers INTERFACE -fsanitize=address,undefined)
endif()
if(ULO_SANITIZE_THREAD)
  target_compile_options(ulo_sanitizers INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
  target_link_options(ulo_sanitizers INTERFACE -fsanitize=thread)
endif()

# Every first-party target links this.
add_library(ulo_defaults INTERFACE)
target_link_libraries(ulo_defaults INTERFACE ulo_warnings ulo_sanitizers)
