#include "mirl/chart/gauged_trends.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "mirl/chart/chart_style.hpp"
#include "mirl/model/market_variables.hpp"
#include "mirl/shell/gauge_table.hpp"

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

std::vector<MarketVariable> Variables(const std::vector<std::string>& names) {
    std::vector<MarketVariable> variables;
    for (const std::string& name : names)
        variables.push_back(*FindVariable(name));
    return variables;
}

/// Each panel as its title followed by its variables' names.
std::vector<std::vector<std::string>> Outline(const std::vector<TrendPanel>& panels) {
    std::vector<std::vector<std::string>> outline;
    for (const TrendPanel& panel : panels) {
        outline.push_back({panel.title.toStdString()});
        for (const TrendVariable& variable : panel.variables)
            outline.back().push_back(variable.name.toStdString());
    }
    return outline;
}

// Chosen variables go to their sectors' panels in the dashboard's order, in the order given
// within each; the clock's variables come last.
TEST(TrendPanelsOf, GroupsChosenVariablesBySector) {
    using Panels = std::vector<std::vector<std::string>>;
    const struct {
        std::vector<std::string> names;
        Panels panels;
    } cases[] = {
        {{"Vm"}, {{"Plant", "Vm"}}},
        {{"Yk", "w", "days", "Hw", "P", "YkRatio", "wantW", "dt"},
         {{"Plant", "w", "P", "YkRatio"},
          {"Wage-income consumer", "Hw", "wantW"},
          {"Capital-income consumer", "Yk"},
          {"Clock", "days", "dt"}}},
        {{"wantK", "Vw"}, {{"Wage-income consumer", "Vw"}, {"Capital-income consumer", "wantK"}}},
        {{}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.names.empty() ? "none" : c.names.front());
        EXPECT_EQ(Outline(TrendPanelsOf(Variables(c.names))), c.panels);
    }
}

// A gauged variable looks as it does by default; any other takes a palette colour by its place
// in the list, and no reference.
TEST(TrendPanelsOf, GaugedVariablesKeepTheirGaugesLook) {
    const std::vector<TrendPanel> panels = TrendPanelsOf(Variables({"errVm", "Rk", "Vm", "w"}));
    ASSERT_EQ(panels.size(), 2u);
    const TrendVariable& errVm = panels[0].variables[0];
    const TrendVariable& vm = panels[0].variables[1];
    const TrendVariable& w = panels[0].variables[2];
    const TrendVariable& rk = panels[1].variables[0];
    EXPECT_EQ(errVm.colour, PaletteColour(0));
    EXPECT_EQ(errVm.reference, nullptr);
    EXPECT_EQ(w.colour, PaletteColour(3));
    EXPECT_EQ(w.unit, QLatin1String("$/day"));
    EXPECT_EQ(vm.colour, QColor(128, 0, 0));
    EXPECT_EQ(vm.reference, &Market::refVm);
    EXPECT_EQ(rk.reference, &Market::refRk);
    EXPECT_EQ(rk.value, &Market::Rk);

    const std::vector<TrendPanel> gauged = GaugedTrendPanels();
    EXPECT_EQ(rk.colour, gauged[2].variables[1].colour);
    EXPECT_EQ(Outline(TrendPanelsOf(Variables(
                  {"Vm", "Rm", "Fm", "P", "Ym", "Vw", "Rw", "Hw", "Yw", "Vk", "Rk", "Yk"}))),
              Outline(gauged));
}

// The charts name a variable as its gauge does; Hw, which its gauge shows in hours, for what it
// is; a variable no gauge shows has no plain name. The panels carry the names.
TEST(PlainNameOf, IsTheGaugesCaption) {
    const struct {
        double Market::*member;
        const char* name;
    } cases[] = {
        {&Market::Vm, "Inventory"}, {&Market::Rm, "Reserve"},     {&Market::Fm, "Inv Fund"},
        {&Market::P, "Price"},      {&Market::Ym, "Income"},      {&Market::Vw, "Inventory"},
        {&Market::Rw, "Reserve"},   {&Market::Hw, "Time worked"}, {&Market::Yw, "Income"},
        {&Market::Vk, "Inventory"}, {&Market::Rk, "Reserve"},     {&Market::Yk, "Income"},
        {&Market::errVm, ""},       {&Market::refVm, ""},         {&Market::w, ""},
        {&Market::days, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PlainNameOf(c.member).toStdString(), c.name) << c.name;
    }
    const std::vector<TrendPanel> panels = TrendPanelsOf(Variables({"errVm", "Hw", "P"}));
    ASSERT_EQ(panels.size(), 2u);
    EXPECT_EQ(panels[0].variables[0].caption, QString());
    EXPECT_EQ(panels[0].variables[1].caption, QLatin1String("Price"));
    EXPECT_EQ(panels[1].variables[0].caption, QLatin1String("Time worked"));
}

} // namespace
} // namespace mirl
