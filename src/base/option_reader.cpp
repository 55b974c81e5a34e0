/*
 * Reads a command line against a table of options, and builds the help and the completion list
 * from the same table. ReadOptions walks the arguments from left to right, resolves names through
 * Lookup and passes values to the rows' handlers as it goes, so handlers have already run for the
 * arguments before one that fails. A request for help, version or completions ends the walk where
 * it stands. The two standard rows are made anew in each call and joined to the table's own. For
 * help, AppendRow, AppendHelp and AppendWrapped all append to one string, each continuing the line
 * the one before has begun.
 */
#include "mirl/base/option_reader.hpp"

#include <initializer_list>
#include <optional>
#include <utility>

#include "mirl/base/text.hpp"

namespace mirl {

namespace {

constexpr std::string_view kHelp = "help";
constexpr std::string_view kVersion = "version";
/// Hidden: taken by its whole name only, never by a prefix, and listed nowhere.
constexpr std::string_view kListCompletions = "list-completions";
/// Where the options' names start in --help.
constexpr std::size_t kNameColumn = 6;

Error UsageError(std::string what) {
    return Error::Usage(std::move(what));
}

/// Every row of the table, in the order of --help, then --help and --version.
std::vector<const OptionRow*> AllRows(const OptionTable& table, const OptionRow& help,
                                      const OptionRow& version) {
    // The pointers lead into the table and the caller's two standard rows, so both must outlive
    // the returned vector.
    std::vector<const OptionRow*> rows;
    for (const OptionSection& section : table.sections) {
        for (const OptionRow& row : section.rows)
            rows.push_back(&row);
    }
    // These come last, so Lookup finds a table row of the same whole name before them.
    rows.push_back(&help);
    rows.push_back(&version);
    return rows;
}

/// The option a name stands for: its whole name, or an unambiguous prefix of one.
Result<const OptionRow*> Lookup(std::span<const OptionRow* const> rows, std::string_view name,
                                std::string_view argument) {
    std::vector<const OptionRow*> candidates;
    for (const OptionRow* row : rows) {
        // A whole name wins at once, even over candidates already gathered: with rows "out" and
        // "output", "out" finds the first, while "ou" is ambiguous.
        if (row->name == name) return row;
        // The empty name, as in "--=x", is a prefix of every name; without this check it would be
        // reported as ambiguous instead of unrecognized.
        if (!name.empty() && row->name.starts_with(name)) candidates.push_back(row);
    }
    if (candidates.size() == 1) return candidates.front();
    // Quotes the argument as it was given, with any "=value", not just the name.
    if (candidates.empty()) return UsageError("unrecognized option " + Quoted(argument));
    std::string message = "option " + Quoted(argument) + " is ambiguous; possibilities:";
    for (const OptionRow* row : candidates) {
        message += " '--" + std::string(row->name) + "'";
    }
    return UsageError(std::move(message));
}

/// Appends `text` wrapped to `width`: its first line from `column` on (the caller has put the
/// line's start there), the others `hang` in. Words keep the spaces between them (two after a
/// sentence) except where a line breaks.
void AppendWrapped(std::string& out, std::string_view text, std::size_t column, std::size_t hang,
                   std::size_t width) {
    // The column reached so far, in characters, without the pending spaces.
    std::size_t at = column;
    std::size_t pending = 0; ///< the spaces after the last word, put in if a word follows
    bool lineEmpty = true;
    while (!text.empty()) {
        // At the last word find returns npos; the cut to the size keeps remove_prefix below within
        // the text.
        const std::size_t end = std::min(text.find(' '), text.size());
        const std::string_view word = text.substr(0, end);
        const std::size_t next = std::min(text.find_first_not_of(' ', end), text.size());
        text.remove_prefix(next);
        const std::size_t length = CharacterCount(word);
        // With width 20, at 15 and one pending space, a word of 4 ends at 20 and stays, and one of
        // 5 goes to the next line. The first word is never moved, and a moved word isn't checked
        // again, so a word longer than the line overruns the width.
        if (!lineEmpty && at + pending + length > width) {
            out += '\n';
            out.append(hang, ' ');
            at = hang;
        } else {
            out.append(pending, ' ');
            at += pending;
        }
        out += word;
        at += length;
        lineEmpty = false;
        // Held back until another word comes, so spaces at the end of the text are never written,
        // and those at a break are dropped.
        pending = next - end;
    }
}

/// Appends a row's help, each paragraph wrapped: the first beside the name (from `column`), the
/// others on lines of their own, 2 further in. A paragraph that starts with spaces is set in by
/// them, and its later lines by as far as the text after its first gap of two spaces: a table.
void AppendHelp(std::string& out, std::string_view help, std::size_t column, std::size_t width) {
    bool first = true;
    while (true) {
        const std::size_t newline = help.find('\n');
        const std::string_view paragraph = help.substr(0, newline);
        // A paragraph that is empty or all spaces has no first character to find; its lead is then
        // its whole size.
        const std::size_t lead = std::min(paragraph.find_first_not_of(' '), paragraph.size());
        std::size_t start = first ? column : column + 2;
        // The first paragraph goes on from where the caller has padded the line to; the others
        // start at the left edge.
        if (!first) out.append(start, ' ');
        out.append(lead, ' ');
        start += lead;
        // For a later paragraph this is its own start; for the first it is 2 further in than its
        // start.
        std::size_t hang = column + 2 + lead;
        if (lead > 0) {
            const std::size_t gap = paragraph.find("  ", lead);
            const std::size_t after =
                gap == std::string_view::npos ? gap : paragraph.find_first_not_of(' ', gap);
            // For column 30 and a later paragraph "  name  text", start is 34, the gap is at 6 and
            // the text after it at 8, so later lines hang at 34 + (8 - 2) = 40, right under
            // "text".
            if (after != std::string_view::npos) hang = start + (after - lead);
        }
        AppendWrapped(out, paragraph.substr(lead), start, hang, width);
        out += '\n';
        first = false;
        if (newline == std::string_view::npos) return;
        help.remove_prefix(newline + 1);
    }
}

// Writes one option's entry. A required value is shown as "--name=VALUE", one that may be left out
// as "--name[=VALUE]".
void AppendRow(std::string& out, const OptionRow& row, std::size_t column, std::size_t width) {
    std::string head(kNameColumn, ' ');
    head += "--";
    head += row.name;
    if (row.implicitValue && !row.placeholder.empty()) {
        head += "[=";
        head += row.placeholder;
        head += ']';
    } else if (!row.placeholder.empty()) {
        head += '=';
        head += row.placeholder;
    }
    out += head;
    // Ends the line here, as padding with no help after it would leave trailing spaces.
    if (row.help.empty()) {
        out += '\n';
        return;
    }
    // The help needs at least one space before it: with column 30, a head of 29 gets one space,
    // and a head of 30 sends the help to the next line.
    if (head.size() < column) {
        out.append(column - head.size(), ' ');
    } else {
        out += '\n';
        out.append(column, ' ');
    }
    AppendHelp(out, row.help, column, width);
}

// The rows added to every table. They are given no handler, so ReadOptions has to return before it
// would call one for them.
struct StandardRows {
    OptionRow help{kHelp, {}, "display this help and exit", {}};
    OptionRow version{kVersion, {}, "output version information and exit", {}};
};

} // namespace

// Reading starts at index 0, so the program's own name must not be among the arguments: it would
// be taken for a positional one. Run is returned only once the whole list has been taken without
// an error.
Result<OptionAction> ReadOptions(const OptionTable& table,
                                 std::span<const std::string_view> arguments) {
    // Has to live as long as the loop, since `rows` points into it and the found row is compared
    // with its addresses.
    const StandardRows standard;
    const std::vector<const OptionRow*> rows = AllRows(table, standard.help, standard.version);
    bool optionsEnded = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        // Only the first "--" is a separator; a second one goes to the positional handler like any
        // other argument.
        if (!optionsEnded && argument == "--") {
            optionsEnded = true;
            continue;
        }
        // An empty argument and a lone "-" count as positional. The size test also makes sure that
        // argument[1] exists further down.
        if (optionsEnded || argument.size() < 2 || argument.front() != '-') {
            if (!table.positional.handle) {
                return UsageError("unexpected argument " + Quoted(argument));
            }
            if (Status taken = table.positional.handle(argument); !taken) return taken.error();
            continue;
        }
        // Sees an argument that looks like an option before the table does, and may take several
        // at once. The answer 0 leaves the argument to the table.
        if (table.foreign) {
            const Result<std::size_t> taken = table.foreign(arguments, i);
            if (!taken) return taken.error();
            if (*taken > 0) {
                // The loop's own step adds the last one: with i at 3 and two taken, i becomes 4
                // here and reading goes on at 5.
                i += *taken - 1;
                continue;
            }
        }
        // The table's options need two dashes; one with a single dash can only be taken by
        // `foreign` above.
        if (argument[1] != '-') return UsageError("unrecognized option " + Quoted(argument));

        std::string_view name = argument.substr(2);
        // Stays unset without "=", but is set and empty for "--name=", so an empty value can be
        // given on purpose.
        std::optional<std::string_view> inlineValue;
        // Splits at the first "=", so the value may hold more of them: "--set=a=b" gives the name
        // "set" and the value "a=b".
        if (const std::size_t equals = name.find('='); equals != std::string_view::npos) {
            inlineValue = name.substr(equals + 1);
            name = name.substr(0, equals);
        }
        // AllRows doesn't add this name, so it has to be caught before Lookup.
        if (name == kListCompletions && !inlineValue) return OptionAction::ShowCompletions;
        const Result<const OptionRow*> found = Lookup(rows, name, argument);
        if (!found) return found.error();
        const OptionRow& row = **found;

        std::string_view value;
        if (!row.placeholder.empty()) {
            // An optional value is the next argument only where that can be nothing else: no
            // positional argument it could be, and no option.
            const bool nextMayBeValue =
                i + 1 < arguments.size() &&
                (!row.implicitValue ||
                 (!table.positional.handle && !arguments[i + 1].starts_with('-')));
            if (inlineValue) {
                value = *inlineValue;
            } else if (nextMayBeValue) {
                // A required value is taken whatever it looks like, even with a leading dash. The
                // increment keeps the loop from reading it again as an argument.
                value = arguments[++i];
            } else if (row.implicitValue) {
                value = *row.implicitValue;
            } else {
                return UsageError("option '--" + std::string(row.name) + "' requires an argument");
            }
        } else if (inlineValue) {
            // Reached for "--help=x" and "--version=x" too, since the standard rows take no value.
            return UsageError("option '--" + std::string(row.name) + "' doesn't allow an argument");
        }
        // Compared by address, so a table's own row called "help" goes to its handler instead.
        // Arguments after this one aren't read, so a mistake in them goes unreported.
        if (&row == &standard.help) return OptionAction::ShowHelp;
        if (&row == &standard.version) return OptionAction::ShowVersion;
        if (Status handled = row.handle(value); !handled) return handled.error();
    }
    return OptionAction::Run;
}

// Calls only the function for the text asked for, so the others are never built. No text means
// that the program should go on and run.
std::optional<std::string> TextInsteadOfRun(OptionAction action, const CommandTexts& texts) {
    switch (action) {
    case OptionAction::ShowHelp:
        return texts.help();
    case OptionAction::ShowVersion:
        return texts.version();
    case OptionAction::ShowCompletions:
        return texts.completions();
    case OptionAction::Run:
        break;
    }
    return std::nullopt;
}

std::string OptionHelp(const OptionTable& table) {
    const StandardRows standard;
    std::string out = table.usage + table.description;
    for (std::size_t s = 0; s < table.sections.size(); ++s) {
        const OptionSection& section = table.sections[s];
        if (!section.heading.empty()) out += section.heading + "\n";
        for (const OptionRow& row : section.rows)
            AppendRow(out, row, table.helpColumn, table.width);
        // The standard rows close the last section, under its heading; a table without sections
        // gets them after the loop.
        if (s + 1 == table.sections.size()) {
            AppendRow(out, standard.help, table.helpColumn, table.width);
            AppendRow(out, standard.version, table.helpColumn, table.width);
        }
    }
    if (table.sections.empty()) {
        AppendRow(out, standard.help, table.helpColumn, table.width);
        AppendRow(out, standard.version, table.helpColumn, table.width);
    }
    return out + table.epilogue;
}

// Writes one record a line, its fields separated by single spaces and the first naming its kind.
// An option has two fields if it takes no value, three if it takes one, and a fourth if the row
// says how to complete it, as in "option --name [VALUE]" for an optional value.
std::string OptionCompletions(const OptionTable& table) {
    const StandardRows standard;
    std::string out;
    const auto line = [&out](std::initializer_list<std::string_view> fields) {
        // Empty before the first field, so no line starts with a space.
        std::string_view separator;
        for (const std::string_view field : fields) {
            out.append(separator).append(field);
            separator = " ";
        }
        out += '\n';
    };
    for (const OptionRow* row : AllRows(table, standard.help, standard.version)) {
        const std::string option = "--" + std::string(row->name);
        std::string placeholder(row->placeholder);
        if (row->implicitValue) placeholder.insert(0, 1, '[').push_back(']');
        // Asks the row and not the local copy, which may have got its brackets by now and so never
        // be empty.
        if (row->placeholder.empty()) {
            line({"option", option});
        } else if (row->complete.empty()) {
            line({"option", option, placeholder});
        } else {
            line({"option", option, placeholder, row->complete});
        }
    }
    if (table.positional.handle) {
        line({"positional", table.positional.placeholder, table.positional.complete});
    }
    for (const std::string_view command : table.commands)
        line({"command", command});
    for (const CompletionWords& words : table.words) {
        for (const std::string_view word : words.words)
            line({"word", words.kind, word});
    }
    return out;
}

} // namespace mirl
