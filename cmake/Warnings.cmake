# Strict warnings for every target of ours; warnings are errors in Debug builds.
option(HARVELLA_WERROR "Treat warnings as errors in Debug builds" ON)

function(harvella_warnings target)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wpedantic -Wnon-virtual-dtor -Woverloaded-virtual
    -Wimplicit-fallthrough -Wformat=2 -Wundef)
  if(HARVELLA_WERROR)
    target_compile_options(${target} PRIVATE $<$<CONFIG:Debug>:-Werror>)
  endif()
endfunction()
