// libFuzzer harness for the headless runner's command line. The input is split at its NUL bytes
// into arguments, as a shell would hand them over (an argument holds no NUL). ParseCommandLine
// must either return settings the runner can use as they are, or an error whose message, once
// escaped for standard error, is one line a terminal cannot act on. Any exception, and any
// sanitizer report, is a fault too.
//
// Settings the runner can use: at least one tick; the scheduled changes ordered by tick, each
// within the run; every control text valid UTF-8 (all a scenario file holds), and every text for
// SrefRk within the 2000 characters its edit holds; every start value finite, and the price and
// the tick length positive (the model divides by them); the printed variables known, each once; a
// picture size within the runner's limits; a start text of the wage Sw or the productivity SEp,
// which the start does not read, that reads as their default 200 or as the start value of w or Ep.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "mirl/base/text.hpp"
#include "mirl/cli/command_line.hpp"
#include "mirl/model/parameter_table.hpp"

namespace mirl {
namespace {

/// Largest picture side, in pixels, the runner draws.
constexpr int kMaxPictureSide = 16384;

[[noreturn]] void Broken(const char* what, std::string_view detail = {}) {
    std::fprintf(stderr, "command line property broken: %s: %.*s\n", what,
                 static_cast<int>(detail.size()), detail.data());
    std::abort();
}

std::vector<std::string_view> Arguments(std::string_view input) {
    std::vector<std::string_view> arguments;
    if (input.empty()) return arguments;
    while (true) {
        const std::size_t end = input.find('\0');
        arguments.push_back(input.substr(0, end));
        if (end == std::string_view::npos) return arguments;
        input.remove_prefix(end + 1);
    }
}

/// One row of the well-formed UTF-8 sequences: a lead byte range, the range its second byte may
/// take, and the length of the sequence (every further byte is 80..BF).
struct Utf8Form {
    unsigned char leadLow, leadHigh, secondLow, secondHigh;
    std::size_t length;
};

// clang-format off
constexpr Utf8Form kUtf8Forms[] = {
    {0x00, 0x7F, 0x00, 0x00, 1},
    {0xC2, 0xDF, 0x80, 0xBF, 2},
    {0xE0, 0xE0, 0xA0, 0xBF, 3},
    {0xE1, 0xEC, 0x80, 0xBF, 3},
    {0xED, 0xED, 0x80, 0x9F, 3},
    {0xEE, 0xEF, 0x80, 0xBF, 3},
    {0xF0, 0xF0, 0x90, 0xBF, 4},
    {0xF1, 0xF3, 0x80, 0xBF, 4},
    {0xF4, 0xF4, 0x80, 0x8F, 4},
};
// clang-format on

/// The characters of `text` when it is well-formed UTF-8; none when it is not.
std::optional<std::size_t> Utf8Characters(std::string_view text) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    std::size_t i = 0;
    std::size_t characters = 0;
    while (i < text.size()) {
        const auto form =
            std::find_if(std::begin(kUtf8Forms), std::end(kUtf8Forms), [&](const Utf8Form& f) {
                return byte(i) >= f.leadLow && byte(i) <= f.leadHigh;
            });
        if (form == std::end(kUtf8Forms) || i + form->length > text.size()) return std::nullopt;
        if (form->length > 1 && (byte(i + 1) < form->secondLow || byte(i + 1) > form->secondHigh))
            return std::nullopt;
        for (std::size_t k = 2; k < form->length; ++k)
            if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return std::nullopt;
        i += form->length;
        ++characters;
    }
    return characters;
}

bool IsUtf8(std::string_view text) {
    return Utf8Characters(text).has_value();
}

/// The message as standard error shows it: valid UTF-8 on one line, without a C0 control, DEL or
/// a C1 control (U+0080..U+009F), and left as it is by a second escaping.
void CheckShownMessage(const Error& error) {
    const std::string message = error.Text();
    if (message.empty()) Broken("an error without a message");
    const std::string shown = Escaped(message);
    if (!IsUtf8(shown)) Broken("an escaped message that is no valid UTF-8", shown);
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const auto byte = static_cast<unsigned char>(shown[i]);
        const bool c1 =
            byte == 0xC2 && i + 1 < shown.size() && static_cast<unsigned char>(shown[i + 1]) < 0xA0;
        if (byte < 0x20 || byte == 0x7F || c1)
            Broken("a control character in an escaped message", shown);
    }
    if (Escaped(shown) != shown) Broken("an escaped message that escaping changes", shown);
}

/// The window's SrefRk edit holds at most 2000 characters; the other edits take any text the
/// value rule reads.
constexpr std::size_t kSrefRkLongest = 2000;

void CheckControlText(ControlId id, std::string_view text) {
    if (Index(id) >= kControlCount) Broken("a text for no control");
    if (!IsUtf8(text)) Broken("a control text that a scenario file cannot hold");
    if (id != ControlId::SrefRk) return;
    if (*Utf8Characters(text) > kSrefRkLongest)
        Broken("a text for SrefRk longer than its edit holds");
}

/// The wage and the productivity start at 200 whatever their controls show: their start texts
/// must read as 200 or as what the start sets w or Ep to, by the value rule (a whole number is
/// itself, anything else the minimum, 10).
void CheckUnreadStartTexts(const MergedRun& run) {
    const struct {
        ControlId control;
        double Market::*variable;
    } unread[] = {{ControlId::Sw, &Market::w}, {ControlId::SEp, &Market::Ep}};
    for (const auto& u : unread) {
        double start = 200;
        for (const VariableSetting& setting : run.start)
            if (setting.member == u.variable) start = setting.value;
        const std::string& text = run.controlTexts[Index(u.control)];
        const char* end = text.data() + text.size();
        const bool plus = text.size() > 1 && text[0] == '+' && text[1] >= '0' && text[1] <= '9';
        std::int32_t value = 10;
        const auto [stop, error] = std::from_chars(text.data() + (plus ? 1 : 0), end, value);
        if (text.empty() || stop != end || error != std::errc{}) value = 10;
        if (value != 200 && value != start)
            Broken("a start text the start does not agree with", text);
    }
}

bool IsMarketVariable(double Market::*member) {
    return VariableOf(member).has_value();
}

void CheckSettings(const RunSettings& settings) {
    const MergedRun& run = settings.run;
    // A recording may end before its first tick, and a change typed after its last tick comes
    // at ticks + 1.
    if (run.ticks < 0) Broken("a run of fewer than no ticks");
    if (run.every < 0) Broken("a negative print interval");
    for (std::size_t i = 0; i < kControlCount; ++i)
        CheckControlText(static_cast<ControlId>(i), run.controlTexts[i]);
    for (std::size_t i = 0; i < run.changes.size(); ++i) {
        const ScheduledChange& change = run.changes[i];
        if (change.tick < 1 || change.tick - 1 > run.ticks) Broken("a change outside the run");
        if (i > 0 && change.tick < run.changes[i - 1].tick) Broken("changes out of order");
        CheckControlText(change.control, change.text);
    }
    for (const VariableSetting& setting : run.start) {
        if (!IsMarketVariable(setting.member)) Broken("a start value for no variable");
        if (!std::isfinite(setting.value)) Broken("a start value that is not finite");
        const bool divisor = setting.member == &Market::P || setting.member == &Market::dt;
        if (divisor && !(setting.value > 0)) Broken("a price or tick length that is not positive");
    }
    CheckUnreadStartTexts(run);
    if (run.columns.empty()) Broken("no variable printed");
    for (std::size_t i = 0; i < run.columns.size(); ++i) {
        const MarketVariable& column = run.columns[i];
        if (!IsMarketVariable(column.member)) Broken("a column for no variable", column.name);
        for (std::size_t k = 0; k < i; ++k)
            if (run.columns[k].member == column.member)
                Broken("a variable printed twice", column.name);
    }
    const auto fits = [](int side) { return side >= 1 && side <= kMaxPictureSide; };
    if (!fits(settings.clientWidth) || !fits(settings.clientHeight))
        Broken("a client size beyond the limits");
}

/// Whether an argument asks for the option `name` by its full name or a prefix, with or without
/// a value.
bool AsksFor(std::span<const std::string_view> arguments, std::string_view name) {
    return std::any_of(arguments.begin(), arguments.end(), [&](std::string_view argument) {
        if (argument.size() <= 2 || !argument.starts_with("--")) return false;
        const std::string_view asked = argument.substr(2, argument.find('=') - 2);
        return !asked.empty() && name.starts_with(asked);
    });
}

} // namespace
} // namespace mirl

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace mirl;
    const std::vector<std::string_view> arguments =
        Arguments({reinterpret_cast<const char*>(data), size});
    try {
        const Result<CommandLine> parsed = ParseCommandLine(arguments);
        if (!parsed) {
            CheckShownMessage(parsed.error());
            return 0;
        }
        const CommandLine& line = *parsed;
        switch (line.action) {
        case OptionAction::Run:
            if (line.saveScenario && !AsksFor(arguments, "save-scenario")) {
                Broken("a scenario saved unasked");
            }
            CheckSettings(line.settings);
            break;
        case OptionAction::ShowHelp:
            if (!AsksFor(arguments, "help")) Broken("help shown unasked");
            break;
        case OptionAction::ShowVersion:
            if (!AsksFor(arguments, "version")) Broken("the version shown unasked");
            break;
        case OptionAction::ShowCompletions:
            if (!AsksFor(arguments, "list-completions")) Broken("completions shown unasked");
            break;
        default:
            Broken("an action of no kind");
        }
    } catch (const std::exception& error) {
        Broken("an exception", error.what());
    } catch (...) {
        Broken("an exception that is no std::exception");
    }
    return 0;
}
