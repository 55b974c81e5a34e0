# bash completion for the Mirl programs                                  -*- shell-script -*-
#
# Everything offered comes from the program itself: "PROGRAM [COMMAND] --list-completions" prints
# the rows of its option table, so that a new option, control or variable completes as soon as
# the program knows it. One line each:
#   option --NAME [PLACEHOLDER [KIND]]   an option; KIND says what its value completes with, and
#                                        a PLACEHOLDER in brackets that the value may be left out
#   positional PLACEHOLDER KIND          the command takes arguments that are not options
#   command NAME                         a command, offered as the first word
#   word KIND WORD                       a name of a kind: control, variable, measure
# The kinds of value are the table in _mirl_complete_value. Only programs that answer
# --list-completions without side effects may be registered below. Each has a copy of this file
# under its own name (packaging/CMakeLists.txt), which bash-completion loads.

# _mirl_listing <program> [command]: what the program, or its command, offers.
_mirl_listing() {
    LC_ALL=C "$@" --list-completions 2>/dev/null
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

# _mirl_complete_list <value so far> <suffix> <names...>: the last item of a comma-separated list.
_mirl_complete_list() {
    local cur=$1 suffix=$2 done=""
    shift 2
    [[ $cur == *,* ]] && done=${cur%,*},
    _mirl_complete_names "$done" "${cur##*,}" "$suffix" "$@"
}

# _mirl_complete_measure <value so far>: the last KIND:VAR of a comma-separated list, the kind
# first, then the variable after the colon.
_mirl_complete_measure() {
    local cur=$1 done="" item
    [[ $cur == *,* ]] && done=${cur%,*},
    item=${cur##*,}
    if [[ $item == *:* ]]; then
        _mirl_complete_names "$done${item%%:*}:" "${item#*:}" "" "${variables[@]}"
    else
        _mirl_complete_names "$done" "$item" ":" "${measures[@]}"
    fi
}

# _mirl_complete_value <kind> <value so far>: fills COMPREPLY for a value of that kind, with the
# names in the arrays controls, variables and measures.
_mirl_complete_value() {
    local kind=$1 cur=$2
    case $kind in
    file:*)
        # Files with these endings, and folders.
        local endings=${kind#file:}
        _filedir "@(${endings//,/|})"
        ;;
    file)
        _filedir
        ;;
    folder)
        _filedir -d
        ;;
    control=)
        _mirl_complete_names "" "$cur" "=" "${controls[@]}"
        compopt -o nospace
        ;;
    parameter=)
        _mirl_complete_names "" "$cur" "=" "${controls[@]}" "${variables[@]}"
        compopt -o nospace
        ;;
    variable=)
        _mirl_complete_names "" "$cur" "=" "${variables[@]}"
        compopt -o nospace
        ;;
    tick:control=)
        # The tick first, then the control.
        if [[ $cur == *:* ]]; then
            _mirl_complete_names "${cur%%:*}:" "${cur#*:}" "=" "${controls[@]}"
            compopt -o nospace
        fi
        ;;
    tick:control)
        if [[ $cur == *:* ]]; then
            _mirl_complete_names "${cur%%:*}:" "${cur#*:}" "" "${controls[@]}"
        fi
        ;;
    choice:*)
        local -a choices
        IFS=, read -ra choices <<<"${kind#choice:}"
        _mirl_complete_names "" "$cur" "" "${choices[@]}"
        ;;
    variable)
        _mirl_complete_names "" "$cur" "" "${variables[@]}"
        ;;
    variables)
        _mirl_complete_list "$cur" "" "${variables[@]}"
        compopt -o nospace
        ;;
    measure | measures)
        _mirl_complete_measure "$cur"
        compopt -o nospace
        ;;
    esac
}

_mirl_complete() {
    # shellcheck disable=SC2034 # _init_completion sets them all; not all are needed here
    local cur prev words cword split
    _init_completion -s -n : || return

    # The listing of the command being completed: the program's, or its command's when the first
    # word names one.
    local listing
    listing=$(_mirl_listing "$1")
    [[ -n $listing ]] || return
    local -a commands=()
    local what name placeholder kind
    while read -r what name placeholder kind; do
        [[ $what == command ]] && commands+=("$name")
    done <<<"$listing"
    if ((cword > 1)) && [[ " ${commands[*]} " == *" ${words[1]} "* ]]; then
        listing=$(_mirl_listing "$1" "${words[1]}")
    fi

    local -A placeholders=() kinds=() optional=()
    local -a controls=() variables=() measures=()
    local positional="" # the kind of the command's positional arguments, if it takes any
    while read -r what name placeholder kind; do
        case $what in
        option)
            placeholders[$name]=$placeholder
            kinds[$name]=$kind
            [[ $placeholder == \[*\] ]] && optional[$name]=1
            ;;
        positional) positional=${placeholder:-file} ;;
        word)
            case $name in
            control) controls+=("$placeholder") ;;
            variable) variables+=("$placeholder") ;;
            measure) measures+=("$placeholder") ;;
            esac
            ;;
        esac
    done <<<"$listing"

    # An option's value, given as "--option=value" or as "--option value": the value is the same
    # word either way once _init_completion has split it. A value that may be left out follows a
    # space only as the program reads it: where the word is no option and no positional argument.
    if [[ -n ${placeholders[$prev]+set} && -n ${placeholders[$prev]} ]] &&
        { $split || [[ -z ${optional[$prev]:-} ]] || [[ -z $positional && $cur != -* ]]; }; then
        _mirl_complete_value "${kinds[$prev]}" "$cur"
        __ltrim_colon_completions "$cur"
        return
    fi
    $split && return

    # The first word may name a command.
    if ((cword == 1)) && [[ $cur != -* ]]; then
        _mirl_complete_names "" "$cur" "" "${commands[@]}"
        return
    fi

    if [[ $cur == -* ]]; then
        local option
        for option in "${!placeholders[@]}"; do
            [[ $option == "$cur"* ]] || continue
            if [[ -n ${placeholders[$option]} && -z ${optional[$option]:-} ]]; then
                COMPREPLY+=("$option=")
            else
                COMPREPLY+=("$option")
            fi
        done
        [[ ${#COMPREPLY[@]} -eq 1 && ${COMPREPLY[0]} == *= ]] && compopt -o nospace
    elif [[ -n $positional ]]; then
        _mirl_complete_value "$positional" "$cur"
    fi
} &&
    complete -F _mirl_complete mirl-sim mirl005
