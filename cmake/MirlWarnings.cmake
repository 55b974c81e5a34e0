# Warning flags shared by every target of the project.
option(MIRL_WERROR "Treat compiler warnings as errors" OFF)

function(mirl_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wconversion -Wsign-conversion
                                             -Wshadow -Wnon-virtual-dtor -Wold-style-cast)
    if(MIRL_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
endfunction()
