# Flags of the fuzzing build: every library is instrumented for coverage-guided fuzzing and runs
# under AddressSanitizer and UndefinedBehaviorSanitizer; the fuzz targets link libFuzzer's main.
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "CAPTION_FUZZ needs clang++ (configure with -DCMAKE_CXX_COMPILER=clang++)")
endif()
# Without the indirect-call type check (-fsanitize=function): clang 14 cannot assemble a
# coroutine (the window's side of a send, the line's worker) instrumented with both that check
# and the coverage counters ("Cannot represent a difference across sections").
add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize=function -fno-omit-frame-pointer
                    -fno-sanitize-recover=undefined)
add_link_options(-fsanitize=address,undefined)
