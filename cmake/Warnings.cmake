# Project-wide compiler flags: warnings (as errors unless switched off) and the sanitizers.
set(CAPTION_WARNING_FLAGS -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion)
if(CAPTION_WERROR)
  list(APPEND CAPTION_WARNING_FLAGS -Werror)
endif()

if(CAPTION_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# Applies the project's warnings to one of our own targets (not to generated moc files of Qt).
function(caption_warnings target)
  target_compile_options(${target} PRIVATE ${CAPTION_WARNING_FLAGS})
endfunction()
