#include "mirl/scenario/toml_bounds.hpp"

#include <limits>
#include <optional>
#include <utility>
#include <vector>

namespace mirl {

// toml++ builds a table for each part of a dotted key and recurses into it, and recurses into
// each array and inline table a value opens, so a key nested some 30,000 levels overflows the
// stack inside the parser, before it can say anything. This scan goes through the text first, as
// a flat loop with its own stack, and only counts: levels of nesting, as the parser would make
// them. It is exact for a text that is TOML; at the first thing that is not, it moves on to the
// next line, since the parser stops there and never reaches what follows. It counts the values
// as well, each of which costs the parser a node of some hundreds of bytes, so that a file of
// many small values (`x = [1,1,1,...]` costs 36 times its size) is refused before it is built.

namespace {

struct Exceeded {
    Error fault;
};

struct FoundUnclosed {
    UnclosedString string;
};

class Scan {
public:
    /// `stopAtUnclosed`: the first string not closed ends the scan with FoundUnclosed.
    Scan(std::string_view text, const TomlBounds& bounds, bool stopAtUnclosed = false)
        : text_(text), bounds_(bounds), stopAtUnclosed_(stopAtUnclosed) {
        if (text_.starts_with("\xEF\xBB\xBF")) position_ = 3; // a byte order mark
    }

    void Run();

private:
    struct Open {
        char closer;       ///< ']' for an array, '}' for an inline table
        std::size_t level; ///< the level of the array or table itself
    };

    bool AtEnd() const { return position_ >= text_.size(); }
    char Peek(std::size_t ahead = 0) const {
        return position_ + ahead < text_.size() ? text_[position_ + ahead] : '\0';
    }
    void Advance();
    void SkipBlanks();
    void SkipToLineEnd();
    void SkipSpaceAndComments();
    void SkipString();
    bool SkipBarePart();
    std::size_t Key(std::size_t base);
    void Value(std::size_t level);
    void Check(std::size_t level, std::uint32_t line, std::uint32_t column,
               std::string_view what) const;
    void Count();

    void Unclosed(std::uint32_t line, std::uint32_t column, bool multiLine) const;

    std::string_view text_;
    const TomlBounds& bounds_;
    bool stopAtUnclosed_;
    std::size_t position_ = 0;
    std::uint32_t line_ = 1;
    std::uint32_t column_ = 1;
    std::size_t values_ = 0;
};

void Scan::Advance() {
    const auto byte = static_cast<unsigned char>(text_[position_++]);
    if (byte == '\n') {
        ++line_;
        column_ = 1;
    } else if ((byte & 0xC0U) != 0x80U) {
        ++column_;
    }
}

void Scan::SkipBlanks() {
    while (Peek() == ' ' || Peek() == '\t')
        Advance();
}

void Scan::SkipToLineEnd() {
    while (!AtEnd() && Peek() != '\n')
        Advance();
}

void Scan::SkipSpaceAndComments() {
    while (!AtEnd()) {
        const char c = Peek();
        if (c == '#') {
            SkipToLineEnd();
        } else if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            Advance();
        } else {
            return;
        }
    }
}

/// Skips a string at its opening quote: basic or literal, on one line or on several.
void Scan::SkipString() {
    const char quote = Peek();
    const bool escapes = quote == '"';
    const std::uint32_t line = line_;
    const std::uint32_t column = column_;
    if (Peek(1) == quote && Peek(2) == quote) {
        for (int i = 0; i < 3; ++i)
            Advance();
        while (!AtEnd()) {
            if (escapes && Peek() == '\\') {
                Advance();
                if (!AtEnd()) Advance();
            } else if (Peek() == quote && Peek(1) == quote && Peek(2) == quote) {
                for (int i = 0; i < 3; ++i)
                    Advance();
                // Up to two quotes more belong to the text: """a""""" holds a"".
                for (int extra = 0; extra < 2 && Peek() == quote; ++extra)
                    Advance();
                return;
            } else {
                Advance();
            }
        }
        Unclosed(line, column, true);
        return;
    }
    Advance();
    while (!AtEnd() && Peek() != '\n') {
        const char c = Peek();
        Advance();
        if (c == quote) return;
        if (escapes && c == '\\' && !AtEnd() && Peek() != '\n') Advance();
    }
    Unclosed(line, column, false);
}

void Scan::Unclosed(std::uint32_t line, std::uint32_t column, bool multiLine) const {
    if (stopAtUnclosed_) throw FoundUnclosed{{line, column, multiLine}};
}

/// Skips one part of a key that is not quoted; false when there is none. Any character that
/// cannot end a key counts as part of it, so that no part goes uncounted.
bool Scan::SkipBarePart() {
    const std::size_t start = position_;
    while (!AtEnd()) {
        const char c = Peek();
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '.' || c == '=' || c == '[' ||
            c == ']' || c == '{' || c == '}' || c == ',' || c == '#' || c == '"' || c == '\'') {
            break;
        }
        Advance();
    }
    return position_ > start;
}

/// Reads a key, dotted or not, under a table at `base` levels: the number of its parts, 0 when
/// there is no key here.
std::size_t Scan::Key(std::size_t base) {
    std::size_t parts = 0;
    while (true) {
        SkipBlanks();
        const std::uint32_t line = line_;
        const std::uint32_t column = column_;
        if (Peek() == '"' || Peek() == '\'') {
            SkipString();
        } else if (!SkipBarePart()) {
            return parts;
        }
        ++parts;
        Check(base + parts, line, column, "keys");
        SkipBlanks();
        if (Peek() != '.') return parts;
        Advance();
    }
}

/// Reads a value that stands at `level`: a string, an array or inline table with all it holds,
/// or anything else up to where the value must end.
void Scan::Value(std::size_t level) {
    std::vector<Open> open;
    bool wantKey = false; // in an inline table, where a key comes next
    while (true) {
        if (open.empty()) {
            SkipBlanks();
        } else {
            SkipSpaceAndComments();
        }
        if (AtEnd()) return;
        const char c = Peek();
        if (wantKey && c != '}') {
            Count();
            const std::size_t parts = Key(open.back().level);
            SkipBlanks();
            if (parts == 0 || Peek() != '=') return;
            Advance();
            level = open.back().level + parts;
            wantKey = false;
            continue;
        }
        if (!wantKey && !open.empty() && open.back().closer == ']' && c != ']') Count();
        if (wantKey) {
            Advance(); // an empty inline table
            open.pop_back();
        } else if (c == '[' || c == '{') {
            Check(level + 1, line_, column_, c == '[' ? "arrays" : "keys");
            Advance();
            open.push_back({c == '[' ? ']' : '}', level});
            wantKey = c == '{';
            level += 1;
            continue;
        } else if (c == ']' && !open.empty() && open.back().closer == ']') {
            Advance(); // an empty array, or a comma before its end
            open.pop_back();
        } else if (c == '"' || c == '\'') {
            SkipString();
        } else {
            const std::size_t start = position_;
            while (!AtEnd() && Peek() != ',' && Peek() != ']' && Peek() != '}' && Peek() != '\n' &&
                   Peek() != '\r' && Peek() != '#') {
                Advance();
            }
            if (position_ == start) return;
        }
        // After a value: a comma, or the end of what holds it, which is a value in turn.
        while (true) {
            if (open.empty()) return;
            SkipSpaceAndComments();
            if (Peek() == open.back().closer) {
                Advance();
                open.pop_back();
                continue;
            }
            if (Peek() != ',') return;
            Advance();
            wantKey = open.back().closer == '}';
            level = open.back().level + 1;
            break;
        }
    }
}

void Scan::Check(std::size_t level, std::uint32_t line, std::uint32_t column,
                 std::string_view what) const {
    if (level <= bounds_.deepest) return;
    throw Exceeded{
        Error(std::string(what) + " nested deeper than " + std::to_string(bounds_.deepest), {},
              line, column)};
}

void Scan::Count() {
    if (++values_ <= bounds_.mostValues) return;
    throw Exceeded{Error("more values than a scenario holds (at most " +
                             std::to_string(bounds_.mostValues) + ")",
                         {}, line_, column_)};
}

void Scan::Run() {
    std::size_t table = 0; // the level of the table the keys go in
    while (!AtEnd()) {
        SkipBlanks();
        const char c = Peek();
        if (c == '\n' || c == '\r') {
            Advance();
        } else if (c == '#') {
            SkipToLineEnd();
        } else if (c == '[') {
            Count();
            Advance();
            const bool arrayOfTables = Peek() == '[';
            if (arrayOfTables) Advance();
            // [[a]] is an array a whose last table holds the keys that follow: one level more.
            const std::size_t extra = arrayOfTables ? 1 : 0;
            table = Key(extra) + extra;
            SkipToLineEnd();
        } else {
            Count();
            const std::size_t parts = Key(table);
            SkipBlanks();
            if (parts > 0 && Peek() == '=') {
                Advance();
                Value(table + parts);
            }
            SkipToLineEnd();
        }
    }
}

} // namespace

Status CheckTomlBounds(std::string_view text, const TomlBounds& bounds) {
    try {
        Scan(text, bounds).Run();
    } catch (Exceeded& exceeded) {
        return std::move(exceeded.fault);
    }
    return {};
}

std::optional<UnclosedString> FindUnclosedString(std::string_view text) {
    const TomlBounds unbounded{.deepest = std::numeric_limits<std::size_t>::max()};
    try {
        Scan(text, unbounded, true).Run();
    } catch (const FoundUnclosed& found) {
        return found.string;
    }
    return std::nullopt;
}

} // namespace mirl
