# Compile settings shared by every target of our own.

# Bit-stable floating point: no contraction into FMA, never fast-math (it removes
# the denormal biases and the finiteness checks the engine relies on).
add_compile_options(-ffp-contract=off -fno-fast-math)

if(VERDELL_SANITIZE STREQUAL "address")
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
elseif(VERDELL_SANITIZE STREQUAL "thread")
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
elseif(NOT VERDELL_SANITIZE STREQUAL "")
    message(FATAL_ERROR "VERDELL_SANITIZE must be empty, address or thread")
endif()

# Warnings for our own code only; JUCE's headers warn a lot with g++ 12 and are
# included as system headers where we can.
set(VERDELL_WARNINGS -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion)

function(verdell_warnings target)
    target_compile_options(${target} PRIVATE ${VERDELL_WARNINGS})
endfunction()

# Libraries of ours that end up inside a plug-in keep their symbols to themselves, as the
# framework's plug-in targets do, so two plug-ins in one host never bind to each other's.
function(verdell_plugin_visibility target)
    set_target_properties(${target} PROPERTIES
        C_VISIBILITY_PRESET hidden
        CXX_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN TRUE)
endfunction()

# verdell_export_only(<module target> <C symbols...>)
# A plug-in module exports its entry points and nothing else. Hidden visibility cannot do it
# alone: the standard library's templates keep default visibility wherever they are
# instantiated, and some come out GNU-unique, which keeps a module from unloading and can
# bind to another module's copy. A version script makes every other symbol local.
function(verdell_export_only target)
    list(JOIN ARGN "; " symbols)
    set(script "${CMAKE_CURRENT_BINARY_DIR}/${target}.map")
    file(WRITE "${script}" "{ global: ${symbols}; local: *; };\n")
    target_link_options(${target} PRIVATE "-Wl,--version-script=${script}")
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${script}")
endfunction()
