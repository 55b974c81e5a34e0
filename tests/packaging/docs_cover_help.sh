#!/usr/bin/env bash
# Checks that the manual pages and the bash completion keep up with the programs: every option a
# program's --help lists is in its manual page and is offered by the completion (which reads the
# program's --list-completions), and so is every control and variable name; the completion
# completes each kind of value as the option's row says.
#
# Usage: docs_cover_help.sh <mirl-sim> <mirl005> <packaging folder>
# Exits 77 (skipped) when bash-completion or man is not installed.

set -uo pipefail

readonly kSkip=77
sim=${1:?usage: docs_cover_help.sh <mirl-sim> <mirl005> <packaging folder>}
window=${2:?missing mirl005}
packaging=${3:?missing packaging folder}
sim=$(realpath "$sim") window=$(realpath "$window") packaging=$(realpath "$packaging")
readonly kBashCompletion=/usr/share/bash-completion/bash_completion
readonly kCompletion=$packaging/completion/mirl-sim.bash

for tool in man awk sed; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "SKIP: $tool is not installed (tools/install-deps.sh --tests installs it)"
        exit "$kSkip"
    fi
done
if [[ ! -f $kBashCompletion ]]; then
    echo "SKIP: bash-completion is not installed (tools/install-deps.sh --tests installs it)"
    exit "$kSkip"
fi

failures=0
checks=0
flunk() {
    echo "FAIL: $*"
    ((++failures))
}
pass() { ((++checks)); }

work=$(mktemp -d "${TMPDIR:-/tmp}/mirl-docs.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
# Files for the completion of file names.
mkdir -p "$work/files/sub" && touch "$work/files/run.csv" "$work/files/dash.png"

# --- What the programs say ------------------------------------------------------------------------

# help_of <program> [command]: its --help, or its command's. Should mirl005 ever start its window instead, it runs offscreen in
# an empty folder and is stopped after a few seconds.
help_of() {
    (cd "$work" && LC_ALL=C QT_QPA_PLATFORM=offscreen timeout 5 "$@" --help </dev/null 2>/dev/null)
}

# options_of <help text>: the option names, one a line.
options_of() {
    sed -n -E 's/^ {1,7}(-[[:alnum:]], )?(--[[:alnum:]][[:alnum:]-]*).*/\2/p' <<<"$1"
}

# The variables, from the header of the CSV the runner writes; the controls, from its help.
variables=$("$sim" --ticks 1 | head -n 1 | tr ',' '\n' | tail -n +3 | sort -u)
controls=$(awk '/^Controls \(NAME\)/ { listing = 1; next }
                listing && !/^  [^ ]/ { exit }
                listing { gsub(/[ ,]+/, "\n"); print }' <<<"$("$sim" --help)" | sed '/^$/d' | sort -u)
(($(wc -l <<<"$variables") > 50)) || flunk "mirl-sim's CSV header names only: $variables"
(($(wc -l <<<"$controls") == 16)) || flunk "mirl-sim --help lists these controls: $controls"

# --- Manual pages ---------------------------------------------------------------------------------

# page_text <page>: the page's source with roff's escaped minus signs as plain ones.
page_text() {
    sed -e 's/\\-/-/g' "$1"
}

# check_page_renders <page>: man reads the page without a warning.
check_page_renders() {
    local warnings
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$1" 2>&1 >/dev/null)
    if [[ -n $warnings ]]; then
        flunk "$(basename "$1"): man warns: $warnings"
    else
        pass
    fi
}

# check_page_names <page> <what> <names, one a line>: each name stands in the page as a word.
check_page_names() {
    local page=$1 what=$2 text name
    text=$(page_text "$page")
    while read -r name; do
        [[ -n $name ]] || continue
        if grep -q -E -- "(^|[^[:alnum:]-])${name}([^[:alnum:]-]|$)" <<<"$text"; then
            pass
        else
            flunk "$(basename "$page") does not name the $what $name"
        fi
    done <<<"$3"
}

# check_page_options <page> <options, one a line> [section]: each option heads an entry of the
# page's section (OPTIONS unless named): it stands in the line after a ".TP", in bold.
check_page_options() {
    local page=$1 name=${3:-OPTIONS} heads option
    heads=$(page_text "$page" | awk -v name="$name" '
        /^\.SH / { title = $0; sub(/^\.SH +/, "", title); gsub(/"/, "", title); inside = (title == name) }
        inside && head { print }
        { head = inside && /^\.TP/ }')
    while read -r option; do
        [[ -n $option ]] || continue
        if grep -q -E -- "^\.B[IR]? +(.*[ ,\"])?${option}([= \",\\]|$)" <<<"$heads"; then
            pass
        else
            flunk "$(basename "$page"): no entry for $option under $name"
        fi
    done <<<"$2"
}

# --- Completion -----------------------------------------------------------------------------------

# complete_lines <command line>...: what the completion offers at the end of each line, as bash
# would insert it, one a line, sorted, into offered[line]. One bash completes them all, in the
# folder of test files. Readline splits words at = and :, so these are words of their own.
declare -A offered=()
complete_lines() {
    local output line query=""
    output=$(cd "$work/files" && bash -c '
        source "$1" && source "$2" || exit 1
        compopt() { :; } # outside a real completion compopt has nothing to set
        shift 2
        for line in "$@"; do
            printf "\036%s\n" "$line"
            read -r -a COMP_WORDS <<<"$(sed -E "s/([=:])/ \\1 /g" <<<"$line")"
            [[ $line == *" " ]] && COMP_WORDS+=("")
            COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
            COMP_LINE=$line COMP_POINT=${#line}
            COMPREPLY=()
            # The function the completion registered for this command.
            registered=$(complete -p "${COMP_WORDS[0]##*/}" 2>/dev/null) || continue
            function=$(sed -E "s/.*-F ([^ ]+).*/\1/" <<<"$registered")
            "$function" "${COMP_WORDS[0]}" "${COMP_WORDS[COMP_CWORD]}" \
                "${COMP_WORDS[COMP_CWORD - 1]}"
            printf "%s\n" "${COMPREPLY[@]}"
        done
    ' completion "$kBashCompletion" "$kCompletion" "$@")
    while IFS= read -r line; do
        if [[ $line == $'\036'* ]]; then
            query=${line#?}
            offered[$query]=""
        elif [[ -n $line ]]; then
            offered[$query]+=$line$'\n'
        fi
    done <<<"$output"
    for query in "$@"; do
        offered[$query]=$(sed '/^$/d' <<<"${offered[$query]:-}" | sort)
    done
}

# expect_completions <command line> <expected, one a line>: after complete_lines.
expect_completions() {
    local expected
    expected=$(sed '/^$/d' <<<"$2" | sort)
    if [[ ${offered[$1]} == "$expected" ]]; then
        pass
    else
        flunk "completing \"$1\" offers [$(tr '\n' ' ' <<<"${offered[$1]}")]," \
            "expected [$(tr '\n' ' ' <<<"$expected")]"
    fi
}

# check_completed_options <program> <options>: "PROGRAM --" offers each option.
check_completed_options() {
    local option names
    complete_lines "$1 --"
    names=${offered[$1 --]//=/}
    while read -r option; do
        if grep -q -x -- "$option" <<<"$names"; then
            pass
        else
            flunk "completing \"$(basename "$1") --\" does not offer $option"
        fi
    done <<<"$2"
}

# --- mirl-sim -------------------------------------------------------------------------------------

sim_page=$packaging/man/mirl-sim.1
sim_help=$(help_of "$sim")
sim_options=$(options_of "$sim_help")
(($(wc -l <<<"$sim_options") >= 10)) || flunk "mirl-sim --help lists only: $sim_options"
check_page_renders "$sim_page"
check_page_options "$sim_page" "$sim_options"
check_page_names "$sim_page" control "$controls"
check_page_names "$sim_page" variable "$variables"
check_completed_options "$sim" "$sim_options"

# The sweep command: its options in the page's section of their own, and completed after "sweep".
sweep_help=$(help_of "$sim" sweep)
sweep_options=$(options_of "$sweep_help" | sort -u)
(($(wc -l <<<"$sweep_options") >= 10)) || flunk "mirl-sim sweep --help lists only: $sweep_options"
check_page_options "$sim_page" "$sweep_options" "SWEEP OPTIONS"
complete_lines "$sim sweep --"
for option in $sweep_options; do
    if grep -q -x -- "$option=\?" <<<"${offered[$sim sweep --]}"; then
        pass
    else
        flunk "completing \"mirl-sim sweep --\" does not offer $option"
    fi
done

# The compare command likewise, and its files.
compare_help=$(help_of "$sim" compare)
compare_options=$(options_of "$compare_help" | sort -u)
(($(wc -l <<<"$compare_options") >= 10)) || flunk "mirl-sim compare --help lists only: $compare_options"
check_page_options "$sim_page" "$compare_options" "COMPARE OPTIONS"
complete_lines "$sim compare --"
for option in $compare_options; do
    if grep -q -x -- "$option=\?" <<<"${offered[$sim compare --]}"; then
        pass
    else
        flunk "completing \"mirl-sim compare --\" does not offer $option"
    fi
done

# The values: controls, variables, lists of variables, files.
complete_lines "$sim --control=" "$sim --control Sref" "$sim --control=Sg" "$sim --control Sg" "$sim --change=100:SgainR" \
    "$sim --change=100" "$sim --set=" "$sim --vars=Vm,Y" "$sim --vars " "$sim --ticks=" \
    "$sim --output=" "$sim --png r"
expect_completions "$sim --control=" "$(awk '{ print $0 "=" }' <<<"$controls")"
expect_completions "$sim --control Sref" "$(grep '^Sref' <<<"$controls" | sed 's/$/=/')"
# A value completes the same after "=" as after a space.
expect_completions "$sim --control=Sg" "$(grep '^Sg' <<<"$controls" | sed 's/$/=/')"
expect_completions "$sim --control Sg" "$(grep '^Sg' <<<"$controls" | sed 's/$/=/')"
(($(wc -l <<<"${offered[$sim --control=Sg]}") == 5)) ||
    flunk "completing \"--control=Sg\" offers ${offered[$sim --control=Sg]}"
expect_completions "$sim --change=100:SgainR" "$(grep '^SgainR' <<<"$controls" | sed 's/$/=/')"
expect_completions "$sim --change=100" ""
expect_completions "$sim --set=" "$(awk '{ print $0 "=" }' <<<"$variables")"
expect_completions "$sim --vars=Vm,Y" "$(grep '^Y' <<<"$variables" | sed 's/^/Vm,/')"
expect_completions "$sim --vars " "$variables"
expect_completions "$sim --ticks=" ""
expect_completions "$sim --output=" $'dash.png\nrun.csv\nsub'
expect_completions "$sim --png r" "run.csv"

complete_lines "$sim " "$sim sweep --vary=Sref" "$sim sweep --vary=Vm" "$sim sweep --measure=se" \
    "$sim sweep --measure=final:Vm,settle:V" "$sim sweep --plot=" "$sim sweep --window=" \
    "$sim --plot-time=" "$sim --plot-time l" "$sim --drop-change=20001:Sg" \
    "$sim sweep --plot-measure=fi" "$sim sweep --series=" "$sim compare --change=2/5:SrefV"
expect_completions "$sim " $'compare\nsweep'
expect_completions "$sim --plot-time=" $'days\nlog'
expect_completions "$sim --plot-time l" "log"
expect_completions "$sim --drop-change=20001:Sg" "$(grep '^Sg' <<<"$controls")"
expect_completions "$sim sweep --plot-measure=fi" "final:"
expect_completions "$sim sweep --series=" "sub"
expect_completions "$sim compare --change=2/5:SrefV" "$(grep '^SrefV' <<<"$controls" | sed 's/$/=/')"
expect_completions "$sim sweep --vary=Sref" "$(grep '^Sref' <<<"$controls" | sed 's/$/=/')"
expect_completions "$sim sweep --vary=Vm" "$(grep '^Vm' <<<"$variables" | sed 's/$/=/')"
expect_completions "$sim sweep --measure=se" "settle:"
# Readline breaks words at colons: the completion offers what goes after the last one.
expect_completions "$sim sweep --measure=final:Vm,settle:V" "$(grep '^V' <<<"$variables")"
expect_completions "$sim sweep --plot=" $'dash.png\nsub'
expect_completions "$sim sweep --window=" ""

# --- mirl005 --------------------------------------------------------------------------------------

window_page=$packaging/man/mirl005.1
check_page_renders "$window_page"
window_help=$(help_of "$window")
if [[ $window_help == Usage:* ]]; then
    window_options=$(options_of "$window_help")
    check_page_options "$window_page" "$window_options"
    check_completed_options "$window" "$window_options"
    complete_lines "$window --record=" "$window --scenario r" "$window --classroom=" \
        "$window --classroom-code " "$window --classroom-m" "$window --classr" \
        "$window --classroom " "$window --classroom --tr"
    expect_completions "$window --record=" $'dash.png\nrun.csv\nsub'
    expect_completions "$window --scenario r" "run.csv"
    # An address, a code and a number: nothing to offer, and no file names.
    expect_completions "$window --classroom=" ""
    expect_completions "$window --classroom-code " ""
    expect_completions "$window --classroom-m" "--classroom-max="
    # --classroom may be given alone: offered without "=", and an option may follow it.
    expect_completions "$window --classr" $'--classroom\n--classroom-code=\n--classroom-max='
    expect_completions "$window --classroom " ""
    expect_completions "$window --classroom --tr" "--trends"
else
    flunk "mirl005 --help gives no usage: $window_help"
fi

# --- A value that may be left out ------------------------------------------------------------------

# Programs under the completion's names that list an option whose value may be left out, with a
# kind of value: one takes files as positional arguments, the other none. After a space the value
# is completed only where the program would read the word as that value.
mkdir -p "$work/with-files" "$work/without-files"
fake_program() {
    # shellcheck disable=SC2016 # "$1" is the fake program's own argument
    printf '#!/bin/sh\n[ "$1" = --list-completions ] || exit 2\ncat <<EOF\n%s\nEOF\n' "$2" >"$1"
    chmod +x "$1"
}
fake_program "$work/with-files/mirl-sim" $'option --level [N] choice:low,high\noption --gentle\noption --help\npositional FILE file:csv'
fake_program "$work/without-files/mirl005" $'option --level [N] choice:low,high\noption --gentle\noption --help'
with_files=$work/with-files/mirl-sim without_files=$work/without-files/mirl005
complete_lines "$with_files --le" "$with_files --level=" "$with_files --level=h" \
    "$with_files --level r" "$with_files --level --g" "$without_files --level " \
    "$without_files --level h" "$without_files --level --g"
expect_completions "$with_files --le" "--level"
expect_completions "$with_files --level=" $'high\nlow'
expect_completions "$with_files --level=h" "high"
expect_completions "$with_files --level r" "run.csv"
expect_completions "$with_files --level --g" "--gentle"
expect_completions "$without_files --level " $'high\nlow'
expect_completions "$without_files --level h" "high"
expect_completions "$without_files --level --g" "--gentle"

echo "$((checks)) passed, $failures failed"
((failures == 0))
