/*
 * Simulates an economy in small time steps of `dt`, where a plant sells goods from its stock `Vm`
 * and two groups of consumers earn money and spend it on those goods. InitModel sets the stocks
 * and parameters and must run before the first Tick. Each Tick handles both consumers, then the
 * plant's policy, then its accounts, passing results through Market's own fields. The price `P`
 * and the payout `YkSet` computed by the policy therefore reach the consumers one tick later.
 */
#include "mirl/model/market.hpp"

#include "mirl/model/extended.hpp"

namespace mirl {

namespace {

// YkRatio = 1.1 - ctrlRm: the constant is held at the working precision of the expression, like
// every other intermediate, so that 1.1 - 0.5 stores the double nearest 0.6.
constexpr Ext kYkRatioBase = static_cast<Ext>(1.1L);

// The bounds below are plain doubles: the hours cap and the price floor are the doubles nearest
// 0.67 and 0.1.
constexpr double kMaxHours = 0.67;
constexpr double kMinPrice = 0.1;
constexpr double kMaxPrice = 20;
constexpr double kMaxCtrlRm = 1;
constexpr double kMinCtrlRm = -12;

constexpr std::int32_t kRedrawInterval = 50;

double Read(const ControlValueReader& controlValue, ControlId id) {
    return static_cast<double>(controlValue(id));
}

} // namespace

// Derived values such as `Hw`, `buyK` and `YkRatio` are not set here, because Tick computes each
// before reading it.
void Market::InitModel(const ControlValueReader& controlValue) {
    InitPlant();
    InitCapitalSector(controlValue);
    InitWageSector(controlValue);
    InitCapitalParams(controlValue);
    InitWageParams(controlValue);
    InitPlantParams(controlValue);
    dt = 0.001;
    // The first Tick counts this down to 0 and redraws at once; later redraws come at ticks 51,
    // 101 and so on.
    redrawCountdown = 1;
    days = 0;
}

void Market::InitPlant() {
    Vm = 400;
    Rm = 1000;
    Fm = 1000;
    P = 10;
    // CapitalFlows reads this in the first tick, before PlantPolicy has computed one.
    YkSet = 300;
    w = 200; // the wage and productivity controls are not read at start
    Ep = 200;
    lossVm = 0;
}

void Market::InitCapitalSector(const ControlValueReader& controlValue) {
    Vk = 100;
    Rk = 1000;
    lossVk = 0;
    Uk = Read(controlValue, ControlId::SUk);
}

void Market::InitWageSector(const ControlValueReader& controlValue) {
    Vw = 100;
    Rw = 1000;
    lossVw = 0;
    Uw = Read(controlValue, ControlId::SUw);
}

void Market::InitCapitalParams(const ControlValueReader& controlValue) {
    refVk = Read(controlValue, ControlId::SrefVk);
    gainVk = Read(controlValue, ControlId::SGainVk);
    refRk = Read(controlValue, ControlId::SrefRk);
    gainRk = Read(controlValue, ControlId::SgainRk);
}

void Market::InitWageParams(const ControlValueReader& controlValue) {
    refVw = Read(controlValue, ControlId::SrefVw);
    gainVw = Read(controlValue, ControlId::SgainVw);
    refRw = Read(controlValue, ControlId::SrefRw);
    gainRw = Read(controlValue, ControlId::SgainRw);
}

void Market::InitPlantParams(const ControlValueReader& controlValue) {
    refFm = 1000;
    gainFm = 1;
    refVm = Read(controlValue, ControlId::SrefVm);
    gainVm = Read(controlValue, ControlId::SgainVm);
    refRm = Read(controlValue, ControlId::SrefRm);
    // At start the reserve gain is the control's value itself; its change handler divides by 100.
    gainRm = Read(controlValue, ControlId::SgainRm);
}

void Market::Tick(RedrawHook redraw) {
    CapitalCtrl();
    WageCtrl();
    PlantCtrl();
    PlantAccounts();
    days = Store(Ext{days} + dt);
    redrawCountdown = redrawCountdown - 1;
    if (redrawCountdown > 0) return;
    if (redraw.function != nullptr) redraw.function(redraw.context);
    redrawCountdown = kRedrawInterval;
}

void Market::CapitalCtrl() {
    errVk = Store(Ext{refVk} - Vk);
    FloorAt(errVk, 0);
    wantK = Store(Ext{errVk} * gainVk);
    CapitalFlows();
}

void Market::CapitalFlows() {
    Yk = YkSet;
    Rk = Store(Ext{Yk} * dt + Rk);
    spendK = wantK;
    // Spending is a rate, so one tick can take at most all of `Rk`: with `Rk` 1000 and `dt` 0.001
    // the cap is 1000000.
    if (Ext{spendK} * dt > Rk) spendK = Store(Ext{Rk} / dt);
    // The goods in stock cap spending too: 400 at price 10 allow 4000 in one tick. The negated
    // test also takes this branch when a NaN makes the comparison false.
    if (!(Ext{Vm} * P >= Ext{spendK} * dt)) spendK = Store(Ext{Vm} * P / dt);
    Rk = Store(Rk - Ext{spendK} * dt);
    buyK = Store(Ext{spendK} / P);
    Vk = Store(((Ext{buyK} - Uk) - Ext{lossVk} * Vk) * dt + Vk);
    FloorAt(Vk, 0);
}

void Market::WageCtrl() {
    errRw = Store(Ext{refRw} - Rw);
    workW = Store(Ext{errRw} * gainRw / 100);
    FloorAt(workW, 0);
    errVw = Store(Ext{refVw} - Vw);
    FloorAt(errVw, 0);
    wantW = Store(Ext{errVw} * gainVw);
    WageFlows();
}

void Market::WageFlows() {
    // `workW` keeps the uncapped wish; `Hw` is what earns wages and, in PlantAccounts, produces
    // goods.
    Hw = workW;
    CapAt(Hw, kMaxHours);
    Yw = Store(Ext{Hw} * w);
    Rw = Store(Ext{Yw} * dt + Rw);
    spendW = wantW;
    if (Ext{spendW} * dt > Rw) spendW = Store(Ext{Rw} / dt);
    if (!(Ext{Vm} * P >= Ext{spendW} * dt)) spendW = Store(Ext{Vm} * P / dt);
    Rw = Store(Rw - Ext{spendW} * dt);
    buyW = Store(Ext{spendW} / P);
    Vw = Store(((Ext{buyW} - Uw) - Ext{lossVw} * Vw) * dt + Vw);
    FloorAt(Vw, 0);
}

void Market::PlantCtrl() {
    errFm = Store(Ext{refFm} - Fm);
    invFm = Store(Ext{gainFm} * errFm / 100);
    errVm = Store(Ext{refVm} - Vm);
    ctrlVm = Store(Ext{gainVm} * errVm / 100);
    errRm = Store(Ext{refRm} - Rm);
    ctrlRm = Store(Ext{gainRm} * errRm / 100);
    // Keeping `ctrlRm` within -12..1 keeps the `YkRatio` of PlantPolicy between 0.1 and 13.1.
    if (ctrlRm > kMaxCtrlRm) {
        ctrlRm = kMaxCtrlRm;
    } else {
        FloorAt(ctrlRm, kMinCtrlRm);
    }
    PlantPolicy();
}

void Market::PlantPolicy() {
    FloorAt(invFm, 0);
    Fm = Store(Ext{invFm} * dt + Fm);
    Rm = Store(Rm - Ext{invFm} * dt);
    // A stock below `refVm` raises the price: 100 short at a gain of 5 gives 1 + 5 = 6. The floor
    // keeps `P` above zero for the divisions in the flow methods.
    P = Store(1 + Ext{ctrlVm});
    if (P < kMinPrice) P = kMinPrice;
    CapAt(P, kMaxPrice);
    YkRatio = Store(kYkRatioBase - ctrlRm);
    YkSet = Store(Ext{YkRatio} * Yw);
}

void Market::PlantAccounts() {
    Qm = Store(Ext{Hw} * Ep);
    Ym = Store(Ext{spendK} + spendW);
    // PlantPolicy has replaced `YkSet` since CapitalFlows ran, so the costs use the new value.
    Yk = YkSet;
    Cm = Store(Ext{Yk} + Yw);
    Rm = Store((Ext{Ym} - Cm) * dt + Rm);
    FloorAt(Rm, 0);
    Vm = Store((((Ext{Qm} - buyK) - buyW) - Ext{lossVm} * Vm) * dt + Vm);
    FloorAt(Vm, 0);
}

} // namespace mirl
