/*
 * Lays names out as wrapped help text, and pairs each list of names with the kind of word it
 * completes.
 */
#include "name_list.hpp"

#include "mirl/base/name_suggestion.hpp"
#include "mirl/sweep/measure.hpp"

namespace mirl {

std::string NameList(std::span<const std::string_view> names) {
    constexpr std::size_t kIndent = 2;
    constexpr std::size_t kWidth = 79;
    std::string text;
    std::size_t column = 0;
    for (std::size_t i = 0; i < names.size(); ++i) {
        std::string word(names[i]);
        // The comma joins the word before the width check and so counts towards it: at column 70,
        // a word of 8 with its comma ends at 79 and stays, one of 9 wraps.
        if (i + 1 < names.size()) word += ',';
        if (column == 0) {
            text.append(kIndent, ' ');
            column = kIndent;
        } else if (column + 1 + word.size() > kWidth) {
            text += "\n";
            text.append(kIndent, ' ');
            column = kIndent;
        } else {
            text += ' ';
            ++column;
        }
        text += word;
        column += word.size();
    }
    return text + "\n";
}

std::vector<CompletionWords> NameWords() {
    return {{"control", ControlNames()},
            {"variable", VariableNames()},
            {"measure", MeasureKindNames()}};
}

} // namespace mirl
