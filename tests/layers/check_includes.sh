#!/bin/sh
# check_includes.sh LIBRARY FOLDER QT USES...
#
# Checks every source and header file under FOLDER, which belongs to LIBRARY, against its row of
# the layer table: an include of another library's header ("mirl/<library>/...", quoted or in
# angle brackets) must name LIBRARY itself or one of USES, and a library whose QT is "none" may
# include no Qt header. Prints each include that breaks the rule as FILE:LINE: what, and exits 1
# if there was one.
set -eu

library=$1
folder=$2
qt=$3
shift 3

files=$(find "$folder" -type f \( -name '*.cpp' -o -name '*.hpp' -o -name '*.h' \) | sort)
[ -n "$files" ] || { echo "$folder: no source files for $library" >&2; exit 1; }

# shellcheck disable=SC2086 # one argument per file
awk -v library="$library" -v uses=" $library $* " -v listed="$*" -v qt="$qt" '
/^[ \t]*#[ \t]*include[ \t]*[<"]/ {
    header = $0
    sub(/^[^<"]*[<"]/, "", header)
    sub(/[>"].*$/, "", header)
    if (header ~ /^mirl\/[^\/]+\//) {
        split(header, parts, "/")
        if (index(uses, " " parts[2] " ") == 0) {
            printf "%s:%d: %s may not include %s (it may use: %s)\n", FILENAME, FNR, library,
                   header, listed > "/dev/stderr"
            faults = 1
        }
    } else if (qt == "none" && header ~ /^Q/) {
        printf "%s:%d: %s is free of Qt and may not include <%s>\n", FILENAME, FNR, library,
               header > "/dev/stderr"
        faults = 1
    }
}
END { exit faults }
' $files
