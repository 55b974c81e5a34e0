// The names runs go by in a comparison: the title, else the file's name; repeated names numbered.
#include "mirl/compare/run_names.hpp"

#include <gtest/gtest.h>

namespace mirl {
namespace {

// Feeds tables of run sources to RunNames and compares the whole returned list, so order counts as
// well as spelling. An empty title counts as none, and a file name keeps its folder. The first
// holder of a name stays bare and later ones get (2), (3), even where a title meets another run's
// file name.
TEST(RunNames, TitlesOrFileNamesEachNamedOnce) {
    const struct {
        const char* name;
        std::vector<RunSource> sources;
        std::vector<std::string> names;
    } cases[] = {
        {"titles", {{"a.toml", "Wage shock"}, {"b.toml", "Baseline"}}, {"Wage shock", "Baseline"}},
        {"no title", {{"runs/a.toml", std::nullopt}, {"b.toml", ""}}, {"runs/a.toml", "b.toml"}},
        {"a file with itself",
         {{"class.toml", "Class"}, {"class.toml", "Class"}},
         {"Class", "Class (2)"}},
        {"three alike and one not",
         {{"x.toml", "Same"}, {"y.toml", "Other"}, {"z.toml", "Same"}, {"w.toml", "Same"}},
         {"Same", "Other", "Same (2)", "Same (3)"}},
        {"a title that is another's file name",
         {{"b.toml", std::nullopt}, {"a.toml", "b.toml"}},
         {"b.toml", "b.toml (2)"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RunNames(c.sources), c.names);
    }
}

} // namespace
} // namespace mirl
