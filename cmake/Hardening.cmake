# The release build's hardening, as Debian builds its packages (dpkg-buildflags with
# hardening=+all): fortified libc calls, stack protector and clash protection, control-flow
# protection, format-string checks, position-independent executables, and a read-only GOT bound
# at start (relro, bindnow). Fortification needs the optimiser: the flags go to the optimised
# configurations only. Not with the sanitizers (which replace the checked calls) or clang's fuzzers.
option(CAPTION_HARDEN "Harden the optimised builds (fortify, stack protector, PIE, relro, bindnow)" ON)

if(CAPTION_HARDEN AND NOT CAPTION_SANITIZE AND NOT CAPTION_FUZZ)
  set(caption_optimised $<OR:$<CONFIG:Release>,$<CONFIG:RelWithDebInfo>,$<CONFIG:MinSizeRel>>)
  add_compile_options(
    "$<${caption_optimised}:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>"
    "$<${caption_optimised}:-fstack-protector-strong;-fstack-clash-protection>"
    "$<${caption_optimised}:-Wformat;-Werror=format-security>")
  if(CMAKE_SYSTEM_PROCESSOR MATCHES "x86_64|AMD64|i.86")
    add_compile_options("$<${caption_optimised}:-fcf-protection>")
  endif()
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  include(CheckPIESupported)
  check_pie_supported()
  add_link_options("$<${caption_optimised}:LINKER:-z,relro;LINKER:-z,now>")
endif()
