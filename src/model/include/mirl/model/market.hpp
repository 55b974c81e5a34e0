#pragma once

#include <cstdint>
#include <functional>

#include "mirl/model/control_id.hpp"

namespace mirl {

/// Called by Tick every 50 ticks, after the clock advance: the dashboard redraw. A plain function
/// pointer and context, so that the tick itself stays free of indirect calls.
struct RedrawHook {
    void (*function)(void* context) = nullptr;
    void* context = nullptr;
};

/// Reads the current value of a parameter control (by the value rule) for InitModel.
using ControlValueReader = std::function<std::int32_t(ControlId)>;

/// The state of the market: three sectors, the clock and the redraw countdown.
///
/// Money is in $, goods in Goods, time in days; a flow is per day. The sector letter at the end
/// of a name says whose variable it is: m the plant, w the wage-income consumer, k the
/// capital-income consumer. The program keeps exactly one Market; tests and the headless runner
/// make as many as they like. A new Market holds 0 everywhere until InitModel.
struct Market {
    // Plant.
    double Vm = 0;      ///< goods inventory, Goods (stock)
    double Rm = 0;      ///< money reserve, $ (stock)
    double Fm = 0;      ///< investment fund, $ (stock)
    double Qm = 0;      ///< production, Goods/day
    double Cm = 0;      ///< payments: capital income plus wages, $/day
    double Ym = 0;      ///< sales income: the consumers' spending, $/day
    double Ep = 0;      ///< productivity, Goods per day of work
    double lossVm = 0;  ///< inventory loss rate, per day
    double refFm = 0;   ///< investment fund reference, $
    double errFm = 0;   ///< investment fund error, $
    double gainFm = 0;  ///< investment fund gain
    double invFm = 0;   ///< investment flow from the reserve into the fund, $/day
    double refVm = 0;   ///< inventory reference, Goods
    double errVm = 0;   ///< inventory error, Goods
    double gainVm = 0;  ///< inventory control gain
    double ctrlVm = 0;  ///< inventory control output, $/Goods
    double refRm = 0;   ///< reserve reference, $
    double errRm = 0;   ///< reserve error, $
    double gainRm = 0;  ///< reserve control gain
    double ctrlRm = 0;  ///< reserve control output, within [-12, 1]
    double P = 0;       ///< price, $/Goods (carried into the next tick)
    double YkRatio = 0; ///< ratio of capital income to wage income
    double YkSet = 0;   ///< capital income set by the plant, $/day (carried into the next tick)
    double w = 0;       ///< wage rate: the pay for a whole day of work, $/day

    // Wage-income consumer.
    double Vw = 0;     ///< goods inventory, Goods (stock)
    double Rw = 0;     ///< money reserve, $ (stock)
    double Uw = 0;     ///< goods used per day, Goods/day
    double buyW = 0;   ///< goods bought, Goods/day
    double Hw = 0;     ///< work done, fraction of the day
    double lossVw = 0; ///< inventory loss rate, per day
    double spendW = 0; ///< spending, $/day
    double Yw = 0;     ///< wage income, $/day
    double refRw = 0;  ///< reserve reference, $
    double gainRw = 0; ///< reserve control gain
    double errRw = 0;  ///< reserve error, $
    double workW = 0;  ///< work wanted, fraction of the day
    double refVw = 0;  ///< inventory reference, Goods
    double gainVw = 0; ///< inventory control gain
    double errVw = 0;  ///< inventory shortfall, Goods
    double wantW = 0;  ///< spending wanted, $/day

    // Capital-income consumer.
    double Vk = 0;     ///< goods inventory, Goods (stock)
    double Rk = 0;     ///< money reserve, $ (stock)
    double Uk = 0;     ///< goods used per day, Goods/day
    double buyK = 0;   ///< goods bought, Goods/day
    double lossVk = 0; ///< inventory loss rate, per day
    double spendK = 0; ///< spending, $/day
    double Yk = 0;     ///< capital income, a copy of YkSet, $/day
    double refRk = 0;  ///< reserve reference, $: places a gauge marker, enters no equation
    double gainRk = 0; ///< reserve control gain: no equation reads it
    double refVk = 0;  ///< inventory reference, Goods
    double gainVk = 0; ///< inventory control gain
    double errVk = 0;  ///< inventory shortfall, Goods
    double wantK = 0;  ///< spending wanted, $/day

    // Clock and display.
    double dt = 0;                    ///< length of one tick, days
    double days = 0;                  ///< simulated time since InitModel, days
    std::int32_t redrawCountdown = 0; ///< ticks left until the next redraw

    /// Puts every variable at its start value, reading fourteen parameter controls.
    void InitModel(const ControlValueReader& controlValue);

    /// Advances the market by one step of dt days; every 50th tick (the first included) calls
    /// `redraw` after the clock advance, then sets the countdown back to 50.
    void Tick(RedrawHook redraw = {});

private:
    // The steps of InitModel, in the order it runs them.
    void InitPlant();
    void InitCapitalSector(const ControlValueReader& controlValue);
    void InitWageSector(const ControlValueReader& controlValue);
    void InitCapitalParams(const ControlValueReader& controlValue);
    void InitWageParams(const ControlValueReader& controlValue);
    void InitPlantParams(const ControlValueReader& controlValue);

    // The sector steps of Tick; each Ctrl step ends by calling its Flows or Policy step. Only a
    // whole tick runs them.
    void CapitalCtrl();
    void CapitalFlows();
    void WageCtrl();
    void WageFlows();
    void PlantCtrl();
    void PlantPolicy();
    void PlantAccounts();
};

} // namespace mirl
