// The manual page of mirl-sim lists each control with its range and default; these must be the
// program's own, which live in the control table.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "mirl/model/parameter_table.hpp"

namespace mirl {
namespace {

std::string ReadFile(const char* path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

/// The line after ".B <name>" in the page's CONTROLS section: the control's entry. Empty when there
/// is none.
std::string EntryOf(const std::string& page, std::string_view name) {
    const std::string heading = "\n.B " + std::string(name) + "\n";
    const std::size_t start = page.find(heading, page.find("\n.SH CONTROLS\n"));
    if (start == std::string::npos) return {};
    const std::size_t text = start + heading.size();
    return page.substr(text, page.find('\n', text) - text);
}

TEST(ManualPageControlsTest, EachControlWithItsRangeAndDefault) {
    const std::string page = ReadFile(MIRL_SIM_MANUAL_PAGE);
    ASSERT_FALSE(page.empty()) << "cannot read " << MIRL_SIM_MANUAL_PAGE;
    for (const ParameterControl& control : kControls) {
        const std::string expected = ": " + std::to_string(control.minValue) + " to " +
                                     std::to_string(control.maxValue) + ", default " +
                                     std::to_string(control.defaultValue);
        const std::string entry = EntryOf(page, control.name);
        EXPECT_TRUE(entry.ends_with(expected)) << control.name << ": the page says \"" << entry
                                               << "\", expected it to end \"" << expected << "\"";
    }
}

} // namespace
} // namespace mirl
