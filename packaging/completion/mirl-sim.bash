# bash completion for the Mirl programs                                  -*- shell-script -*-
#
# Everything offered is read from the program's own --help, so that a new option, control or
# variable completes as soon as the program knows it:
#   - the options are the help's lines that start with up to seven spaces and
#     "--name[=PLACEHOLDER]" (a description's continuation lines are indented further);
#   - the placeholder says what the option's value is (the table in _mirl_complete_value);
#   - the control names are the lines after "Controls (NAME)", the variable names the lines after
#     "every model variable", each up to the next line that does not start with two spaces.
# Only programs that answer --help without side effects may be registered below. Each has a copy
# of this file under its own name (packaging/CMakeLists.txt), which bash-completion loads.

# _mirl_help <program>: the program's --help, or nothing when it gives none.
_mirl_help() {
    LC_ALL=C "$1" --help 2>/dev/null
}

# _mirl_help_options <help text>: one "--name PLACEHOLDER" line per option (PLACEHOLDER empty for
# an option without a value). The help writes "--name=PLACEHOLDER" or "--name PLACEHOLDER", the
# placeholder in capitals, the description after it in lower case.
_mirl_help_options() {
    sed -n -E 's/^ {1,7}(-[[:alnum:]], )?(--[[:alnum:]][[:alnum:]-]*)([= ]([A-Z][^ ]*))?( .*)?$/\2 \4/p' \
        <<<"$1"
}

# _mirl_help_names <help text> <regex of the line before the list>: the names listed below it.
_mirl_help_names() {
    awk -v head="$2" '
        listing && !/^  [^ ]/ { exit }
        listing { gsub(/,/, " "); printf "%s", $0 }
        $0 ~ head { listing = 1 }' <<<"$1"
}

# _mirl_complete_names <prefix> <partial> <suffix> <names...>: the names that start with partial,
# each between prefix and suffix.
_mirl_complete_names() {
    local prefix=$1 partial=$2 suffix=$3 name
    shift 3
    for name in "$@"; do
        [[ $name == "$partial"* ]] && COMPREPLY+=("$prefix$name$suffix")
    done
}

# _mirl_complete_value <help text> <placeholder> <value so far>: fills COMPREPLY for an option's
# value by what its placeholder names. The help text is the one that lists the names (the plain
# runner's, for its sweep command too).
_mirl_complete_value() {
    local help=$1 placeholder=$2 cur=$3
    local controls variables
    read -r -a controls <<<"$(_mirl_help_names "$help" '^Controls \(NAME\)')"
    read -r -a variables <<<"$(_mirl_help_names "$help" 'every model variable')"
    case $placeholder in
    FILE.*)
        # FILE.svg|FILE.png: files of those kinds, and folders.
        local extensions=${placeholder//FILE./}
        _filedir "@(${extensions})"
        ;;
    FILE | *FILE)
        _filedir
        ;;
    NAME=FROM:TO:STEP | NAME=V1,*)
        # A sweep varies a control or a variable.
        _mirl_complete_names "" "$cur" "=" "${controls[@]}" "${variables[@]}"
        compopt -o nospace
        ;;
    NAME=*)
        _mirl_complete_names "" "$cur" "=" "${controls[@]}"
        compopt -o nospace
        ;;
    T:NAME=*)
        # The tick first, then the control.
        if [[ $cur == *:* ]]; then
            _mirl_complete_names "${cur%%:*}:" "${cur#*:}" "=" "${controls[@]}"
            compopt -o nospace
        fi
        ;;
    VAR=*)
        _mirl_complete_names "" "$cur" "=" "${variables[@]}"
        compopt -o nospace
        ;;
    KIND:VAR,*)
        # Comma-separated measures: the kind, then the variable after the colon, of the last one.
        local done="" item
        [[ $cur == *,* ]] && done=${cur%,*},
        item=${cur##*,}
        if [[ $item == *:* ]]; then
            _mirl_complete_names "$done${item%%:*}:" "${item#*:}" "" "${variables[@]}"
        else
            _mirl_complete_names "$done" "$item" ":" final mean min max amplitude settle
        fi
        compopt -o nospace
        ;;
    LIST)
        # Comma-separated variable names: complete the last one.
        local done=""
        [[ $cur == *,* ]] && done=${cur%,*},
        _mirl_complete_names "$done" "${cur##*,}" "" "${variables[@]}"
        compopt -o nospace
        ;;
    esac
}

_mirl_complete() {
    # shellcheck disable=SC2034 # _init_completion sets them all; not all are needed here
    local cur prev words cword split
    _init_completion -s -n : || return

    # The names come from the program's own help; the options from the help of the command being
    # completed, the sweep command's when the first word is "sweep".
    local names help
    names=$(_mirl_help "$1")
    [[ -n $names ]] || return
    help=$names
    if ((cword > 1)) && [[ ${words[1]} == sweep ]]; then
        help=$(LC_ALL=C "$1" sweep --help 2>/dev/null)
    fi

    local -A placeholders=()
    local option placeholder
    while read -r option placeholder; do
        placeholders[$option]=$placeholder
    done < <(_mirl_help_options "$help")

    # An option's value, given as "--option=value" or as "--option value".
    if [[ -n ${placeholders[$prev]+set} && -n ${placeholders[$prev]} ]]; then
        _mirl_complete_value "$names" "${placeholders[$prev]}" "$cur"
        __ltrim_colon_completions "$cur"
        return
    fi
    $split && return

    # The first word may name a command ("sweep") that the usage lists after "or:".
    if ((cword == 1)) && [[ $cur != -* ]]; then
        local command
        for command in $(sed -n -E 's/^ +or: +[^ ]+ ([a-z]+) .*/\1/p' <<<"$names"); do
            _mirl_complete_names "" "$cur" "" "$command"
        done
        return
    fi

    if [[ $cur == -* ]]; then
        for option in "${!placeholders[@]}"; do
            [[ $option == "$cur"* ]] || continue
            if [[ -n ${placeholders[$option]} ]]; then
                COMPREPLY+=("$option=")
            else
                COMPREPLY+=("$option")
            fi
        done
        [[ ${#COMPREPLY[@]} -eq 1 && ${COMPREPLY[0]} == *= ]] && compopt -o nospace
    fi
} &&
    complete -F _mirl_complete mirl-sim mirl005
