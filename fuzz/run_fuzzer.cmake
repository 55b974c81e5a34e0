# Runs one libFuzzer harness for SECONDS on a copy of its seeds, so that the committed corpus in
# CORPUS never grows. Everything of the run lives in WORK, emptied first: the corpus it grew and,
# when a property breaks or a sanitizer reports, the input that did it in WORK/findings/.
#
#   cmake -DFUZZER=<harness> -DCORPUS=<seed folder> -DWORK=<scratch folder> -DSECONDS=<n>
#         [-DMAX_LEN=<bytes>] [-DSEEDS=<script writing more seeds>] -P run_fuzzer.cmake
foreach(variable FUZZER CORPUS WORK SECONDS)
    if(NOT DEFINED ${variable})
        message(FATAL_ERROR "run_fuzzer.cmake: ${variable} is not set")
    endif()
endforeach()
if(NOT IS_DIRECTORY "${CORPUS}")
    message(FATAL_ERROR "no seed corpus in ${CORPUS}")
endif()

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/findings")
file(COPY "${CORPUS}/" DESTINATION "${WORK}/corpus")
if(SEEDS)
    set(SEED_FOLDER "${WORK}/corpus")
    include("${SEEDS}")
endif()
set(options)
if(MAX_LEN)
    list(APPEND options -max_len=${MAX_LEN})
endif()

# The sanitizers name file and line in their reports with clang's own symbolizer, which is on the
# path only as llvm-symbolizer-14 where no default LLVM is installed.
find_program(symbolizer NAMES llvm-symbolizer-14 llvm-symbolizer)
if(symbolizer)
    set(ENV{ASAN_SYMBOLIZER_PATH} "${symbolizer}")
endif()

# -timeout: one input taking this long is a fault (seconds); -rss_limit_mb: so is this much memory.
execute_process(
    COMMAND "${FUZZER}" -max_total_time=${SECONDS} -timeout=10 -rss_limit_mb=2048 ${options}
            -print_final_stats=1 "-artifact_prefix=${WORK}/findings/" "${WORK}/corpus"
    RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    file(GLOB findings "${WORK}/findings/*")
    message(FATAL_ERROR "${FUZZER} failed (${result}); run it again on the input: ${findings}")
endif()
