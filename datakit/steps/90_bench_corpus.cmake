# Pictures and texts for the codec benchmark (not part of the CD tree).
set(TV_BENCH_CORPUS_DIR ${TV_GEN_DIR}/bench-corpus)
set(stamp ${TV_BENCH_CORPUS_DIR}/.stamp)
add_custom_command(OUTPUT ${stamp}
    COMMAND tvkit gen corpus ${TV_BENCH_CORPUS_DIR}
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS tvkit COMMENT "Generating the benchmark corpus" VERBATIM)
add_custom_target(datakit_bench_corpus DEPENDS ${stamp})
