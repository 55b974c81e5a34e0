#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "mirl/cli/cli_error.hpp"
#include "option_text.hpp"

namespace mirl {

/// Finds the option a name stands for: its whole name, or an unambiguous prefix of one. `Option`
/// is any table entry with a `name`. Throws a usage CliError naming `argument` otherwise.
template <class Option>
const Option& LookupLongOption(std::span<const Option> options, std::string_view name,
                               std::string_view argument) {
    std::vector<const Option*> candidates;
    for (const Option& option : options) {
        if (option.name == name) return option;
        if (!name.empty() && option.name.starts_with(name)) candidates.push_back(&option);
    }
    if (candidates.size() == 1) return *candidates.front();
    if (candidates.empty()) throw CliError("unrecognized option " + Quoted(argument), true);
    std::string message = "option " + Quoted(argument) + " is ambiguous; possibilities:";
    for (const Option* option : candidates) {
        message += " '--" + std::string(option->name) + "'";
    }
    throw CliError(message, true);
}

/// Reads long options only, GNU style: "--opt=value" or "--opt value", any unambiguous prefix of
/// an option's name, "--" ends the options; no other argument is taken. `Option` is any table
/// entry with a `name` and `takesValue`. `handle(option, value)` is called for each option in
/// turn and returns false to stop reading (--help acts as soon as it is reached). Throws a usage
/// CliError for a malformed command line.
template <class Option, class Handle>
void ReadLongOptions(std::span<const std::string_view> arguments, std::span<const Option> options,
                     Handle&& handle) {
    bool optionsEnded = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        if (!optionsEnded && argument == "--") {
            optionsEnded = true;
            continue;
        }
        if (optionsEnded || argument.size() < 2 || argument.front() != '-') {
            throw CliError("unexpected argument " + Quoted(argument), true);
        }
        if (argument[1] != '-') throw CliError("unrecognized option " + Quoted(argument), true);

        std::string_view name = argument.substr(2);
        std::optional<std::string_view> inlineValue;
        if (const std::size_t equals = name.find('='); equals != std::string_view::npos) {
            inlineValue = name.substr(equals + 1);
            name = name.substr(0, equals);
        }
        const Option& option = LookupLongOption(options, name, argument);

        std::string_view value;
        if (option.takesValue) {
            if (inlineValue) {
                value = *inlineValue;
            } else if (i + 1 < arguments.size()) {
                value = arguments[++i];
            } else {
                throw CliError("option '--" + std::string(option.name) + "' requires an argument",
                               true);
            }
        } else if (inlineValue) {
            throw CliError("option '--" + std::string(option.name) + "' doesn't allow an argument",
                           true);
        }
        if (!handle(option, value)) return;
    }
}

} // namespace mirl
