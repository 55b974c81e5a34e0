// libFuzzer harness for scenario files, the text a user writes or a recording leaves behind. Any
// text either reads as a scenario or is refused with one error: a one-line message at a position
// in the file. A scenario that reads is written out again as a file that reads back to the very
// same scenario: writing what was read is a fixed point, so no number, text or change is lost or
// altered on the way.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "mirl/scenario/scenario_parser.hpp"
#include "mirl/scenario/scenario_writer.hpp"

namespace mirl {
namespace {

[[noreturn]] void Broken(const char* what) {
    std::fprintf(stderr, "scenario property broken: %s\n", what);
    std::abort();
}

void CheckRefusal(const Error& error, std::string_view text) {
    if (error.what.empty()) Broken("an empty error message");
    if (error.what.find('\n') != std::string::npos) Broken("an error message of two lines");
    if (error.file != "fuzz.toml") Broken("the error names another file");
    if (error.line == 0 && !text.empty() && error.column != 0) Broken("a column without a line");
}

} // namespace
} // namespace mirl

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace mirl;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const Result<Scenario> read = ParseScenario(text, "fuzz.toml");
    if (!read) {
        CheckRefusal(read.error(), text);
        return 0;
    }
    const std::string written = FormatScenario(read.value());
    const Result<Scenario> reread = ParseScenario(written, "fuzz.toml");
    if (!reread) {
        std::fprintf(stderr, "%s\n", reread.error().what.c_str());
        Broken("a scenario written out does not read back");
    }
    if (FormatScenario(reread.value()) != written) {
        Broken("a scenario read back differs from the one written");
    }
    return 0;
}
