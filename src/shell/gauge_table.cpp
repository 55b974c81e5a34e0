#include "mirl/shell/gauge_table.hpp"

namespace mirl {

namespace {

constexpr Rgb kPlantIncome{255, 200, 200};
constexpr Rgb kCapitalIncome{255, 180, 180};

// Hw is the fraction of the day worked: its bar shows per cent, its number hours of a 24-hour day.
constexpr double kHoursPerDay = 24;

} // namespace

GaugeTable MakeGaugeTable() {
    GaugeTable table{};
    // clang-format off
    // Plant.
    table[0]  = {"Inventory", kMaroon,         &Market::Vm, 0.05, &Market::refVm};
    table[1]  = {"Reserve",   kGreen,          &Market::Rm, 0.07, &Market::refRm};
    table[2]  = {"Inv Fund",  kYellow,         &Market::Fm, 0.07, &Market::refFm};
    table[3]  = {"Price",     kRed,            &Market::P,  15,   nullptr};
    table[4]  = {"Income",    kPlantIncome,    &Market::Ym, 0.1,  nullptr};
    // Wage-income consumer.
    table[7]  = {"Inventory", kMaroon,         &Market::Vw, 0.5,  &Market::refVw};
    table[8]  = {"Reserve",   kGreen,          &Market::Rw, 0.07, &Market::refRw};
    table[9]  = {"hours/day", kBlue,           &Market::Hw, 100,  nullptr, kHoursPerDay};
    table[10] = {"Income",    kPlantIncome,    &Market::Yw, 0.3,  nullptr};
    // Capital-income consumer.
    table[11] = {"Inventory", kMaroon,         &Market::Vk, 0.5,  &Market::refVk};
    table[12] = {"Reserve",   kGreen,          &Market::Rk, 0.07, &Market::refRk};
    table[13] = {"Income",    kCapitalIncome,  &Market::Yk, 0.3,  nullptr};
    // clang-format on
    return table;
}

} // namespace mirl
