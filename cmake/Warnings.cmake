# The warnings every Mozaro target compiles with; errors only on CI, so a newer
# compiler on a developer machine never blocks a local build.
add_library(mozaro_warnings INTERFACE)
target_compile_options(mozaro_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow=local -Wnon-virtual-dtor -Wcast-align
  -Woverloaded-virtual -Wnull-dereference -Wimplicit-fallthrough
  -Wno-missing-field-initializers)
if(DEFINED ENV{CI} AND NOT "$ENV{CI}" STREQUAL "" AND NOT "$ENV{CI}" STREQUAL "false")
  target_compile_options(mozaro_warnings INTERFACE -Werror)
endif()
