# The optimised desktop builds are hardened as Debian hardens its packages: the C
# library's checked calls (fortify, which needs optimisation), a stack protector, and
# the relocations made read-only and bound at start (relro, bindnow). A Debug build
# and the sanitizer build stay as they are: the sanitizers check memory their own way.
include_guard(GLOBAL)

if(NOT TOBRENNA_SANITIZE AND CMAKE_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo|MinSizeRel)$")
  add_compile_options(-U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=2 -fstack-protector-strong)
  add_link_options(-Wl,-z,relro -Wl,-z,now)
endif()
