# libFuzzer harnesses (fuzz/). They need clang: every library is compiled with the fuzzer's
# coverage hooks (-fsanitize=fuzzer-no-link) and each harness links libFuzzer's own main
# (-fsanitize=fuzzer). The `fuzz` preset turns this on together with the sanitizers, so that a
# memory fault or undefined behaviour stops the run like a broken property does.
option(MIRL_FUZZ "Build the libFuzzer harnesses in fuzz/ (clang only)" OFF)

if(MIRL_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        message(FATAL_ERROR "MIRL_FUZZ needs clang for libFuzzer; configure with the fuzz preset")
    endif()
    add_compile_options(-fsanitize=fuzzer-no-link)
    # The standard library's own checks (an index past a std::array or a string_view, a range of
    # clamp upside down) catch what AddressSanitizer cannot see inside an object.
    add_compile_definitions(_GLIBCXX_ASSERTIONS)
endif()
