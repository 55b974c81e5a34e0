/*
 * Checks the CSV text of a sweep, the header line and the rows appended after it, against one
 * small plan that varies a control and a market variable and takes three measures.
 */
#include "mirl/sweep/sweep_csv.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "mirl/model/market_variables.hpp"

namespace mirl {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

SweepPlan Plan() {
    SweepPlan plan;
    // A parameter sets either a control or a Market member and leaves the other empty. Two values
    // times three make six runs, numbered 0 to 5.
    plan.parameters = {{"SgainVm", ControlId::SgainVm, nullptr, {10, 20}},
                       {"P", std::nullopt, &Market::P, {0.1, 0.30000000000000004, 1e-300}}};
    plan.measures = {{MeasureKind::Final, *FindVariable("Vm")},
                     {MeasureKind::Settle, *FindVariable("Vm")},
                     {MeasureKind::Mean, *FindVariable("P")}};
    return plan;
}

TEST(SweepCsvTest, HeaderNamesTheParametersThenTheMeasures) {
    EXPECT_EQ(SweepCsvHeader(Plan()), "SgainVm,P,final:Vm,settle:Vm,mean:P\n");
    SweepPlan measuresOnly = Plan();
    // Without parameters the line must start with the first measure, not with a comma.
    measuresOnly.parameters.clear();
    EXPECT_EQ(SweepCsvHeader(measuresOnly), "final:Vm,settle:Vm,mean:P\n");
}

// Numbers in their shortest exact form; a settle that never happens is an empty field, while a
// NaN elsewhere (a run that blew up) shows as such.
TEST(SweepCsvTest, RowsHoldTheRunsValuesThenItsMeasures) {
    const SweepPlan plan = Plan();
    std::string out;
    // The last parameter changes fastest: run 4 is 1 x 3 + 1, so it takes the second SgainVm, 20,
    // and the second P, 0.30000000000000004.
    AppendSweepRow(out, plan, 0, std::vector<double>{397.28046377251735, 4.5, 2});
    AppendSweepRow(out, plan, 4, std::vector<double>{-0.0, kNaN, kNaN});
    AppendSweepRow(out, plan, 5,
                   std::vector<double>{1e21, 0.001, std::numeric_limits<double>::infinity()});
    EXPECT_EQ(out, "10,0.1,397.28046377251735,4.5,2\n"
                   "20,0.30000000000000004,-0,,nan\n"
                   "20,1e-300,1e+21,0.001,inf\n");
}

} // namespace
} // namespace mirl
