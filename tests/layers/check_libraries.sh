#!/bin/sh
# check_libraries.sh PROGRAM absent|present LIBRARY
#
# Checks that the shared library LIBRARY (a name such as libQt6Widgets) is absent from, or present
# in, what PROGRAM loads, as ldd lists it: the libraries it needs and those they need in turn.
set -eu

program=$1
expect=$2
library=$3

loaded=$(ldd "$program") || { echo "ldd cannot list what $program loads" >&2; exit 1; }
if printf '%s\n' "$loaded" | grep -q "^[[:space:]]*$library\.so"; then
    found=present
else
    found=absent
fi
if [ "$found" != "$expect" ]; then
    echo "$program: $library is $found, expected $expect; it loads:" >&2
    printf '%s\n' "$loaded" >&2
    exit 1
fi
