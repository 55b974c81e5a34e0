# Seeds for the scenario harness that are too large to commit: nesting 50,000 levels deep, which
# the reader must refuse before the TOML parser recurses into it, in each form TOML has for it.
# Included by run_fuzzer.cmake with SEED_FOLDER set to the scratch corpus.
string(REPEAT ".a" 49999 parts)
string(REPEAT "[" 50000 arrays)
string(REPEAT "{a=" 50000 tables)
file(WRITE "${SEED_FOLDER}/deep-key.toml" "a${parts} = 1\n")
file(WRITE "${SEED_FOLDER}/deep-table-header.toml" "[a${parts}]\nx = 1\n")
file(WRITE "${SEED_FOLDER}/deep-array-of-tables.toml" "[[change${parts}]]\ntick = 1\n")
file(WRITE "${SEED_FOLDER}/deep-arrays.toml" "title = ${arrays}\n")
file(WRITE "${SEED_FOLDER}/deep-inline-tables.toml" "controls = ${tables}\n")
