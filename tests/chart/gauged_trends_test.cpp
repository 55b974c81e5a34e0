#include "mirl/chart/gauged_trends.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "mirl/dashboard/gauge_table.hpp"
#include "mirl/model/market_variables.hpp"

namespace mirl {
namespace {

// Every gauge's variable once, in its sector's panel, with the gauge's colour and reference
// and the variable table's name and unit.
TEST(GaugedTrendPanels, FollowEveryGaugeOnceInItsSector) {
    const std::vector<TrendPanel> panels = GaugedTrendPanels();
    ASSERT_EQ(panels.size(), 3u);
    EXPECT_EQ(panels[0].title, QLatin1String("Plant"));

    // Member pointers have no order: a list, searched.
    std::vector<double Market::*> seen;
    const auto wasSeen = [&](double Market::*member) {
        return std::find(seen.begin(), seen.end(), member) != seen.end();
    };
    for (const TrendPanel& panel : panels) {
        for (const TrendVariable& variable : panel.variables) {
            EXPECT_FALSE(wasSeen(variable.value)) << variable.name.toStdString();
            seen.push_back(variable.value);
            const auto named = FindVariable(variable.name.toStdString());
            ASSERT_TRUE(named.has_value()) << variable.name.toStdString();
            EXPECT_EQ(named->member, variable.value);
            EXPECT_EQ(variable.unit.toStdString(), named->unit);
        }
    }
    std::size_t gauged = 0;
    for (const GaugeRow& row : MakeGaugeTable()) {
        if (row.value == nullptr) continue;
        ++gauged;
        EXPECT_TRUE(wasSeen(row.value)) << row.label;
    }
    EXPECT_EQ(seen.size(), gauged);

    const TrendVariable& inventory = panels[0].variables[0];
    EXPECT_EQ(inventory.name, QLatin1String("Vm"));
    EXPECT_EQ(inventory.colour, QColor(128, 0, 0));
    EXPECT_EQ(inventory.reference, &Market::refVm);
    EXPECT_EQ(panels[2].variables.back().name, QLatin1String("Yk"));
}

} // namespace
} // namespace mirl
