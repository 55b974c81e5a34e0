# AddressSanitizer and UndefinedBehaviorSanitizer for the whole build. Any report aborts the
# program, so a test that trips one fails.
option(MIRL_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)

if(MIRL_SANITIZE)
    set(_mirl_san -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        list(APPEND _mirl_san -fsanitize=float-cast-overflow -fsanitize=float-divide-by-zero)
    endif()
    add_compile_options(${_mirl_san})
    add_link_options(${_mirl_san})
endif()
