#pragma once

#include <array>
#include <string_view>

namespace mirl::test {

/// A model variable after the first and the second tick from the start state, every control at its
/// default (so the reserve gain at its start value 50).
struct TickValues {
    std::string_view variable;
    double tick1;              ///< exact
    double tick2;              ///< to ten significant digits
    bool steeredByReserveGain; ///< the second tick's value depends on gainRm (errRm is -5 there)
};

/// The first two ticks, worked out by hand: the model's tests and the runner's check against them.
inline constexpr std::array<TickValues, 33> kFirstTwoTicks{{
    // clang-format off
    // variable   tick 1    tick 2
    {"errVk",     100,      99.55,       false},
    {"wantK",     5000,     4977.5,      false},
    {"spendK",    5000,     4977.5,      false},
    {"buyK",      500,      248.875,     false},
    {"Rk",        995.3,    990.3225,    false},
    {"Vk",        100.45,   100.648875,  false},
    {"Yk",        0,        0,           false},
    {"errRw",     0,        0,           false},
    {"workW",     0,        0,           false},
    {"Hw",        0,        0,           false},
    {"Yw",        0,        0,           false},
    {"errVw",     0,        0.03,        false},
    {"wantW",     0,        0.6,         false},
    {"spendW",    0,        0.6,         false},
    {"buyW",      0,        0.03,        false},
    {"Rw",        1000,     999.9994,    false},
    {"Vw",        99.97,    99.94003,    false},
    {"errFm",     0,        0,           false},
    {"invFm",     0,        0,           false},
    {"Fm",        1000,     1000,        false},
    {"errVm",     100,      100.5,       false},
    {"ctrlVm",    30,       30.15,       false},
    {"P",         20,       20,          false},
    {"errRm",     0,        -5,          false},
    {"ctrlRm",    0,        -2.5,        true},  // -0.05 x gainRm
    {"YkRatio",   1.1,      3.6,         true},  // 1.1 + 0.05 x gainRm
    {"YkSet",     0,        0,           false},
    {"Qm",        0,        0,           false},
    {"Ym",        5000,     4978.1,      false},
    {"Cm",        0,        0,           false},
    {"Rm",        1005,     1009.9781,   false},
    {"Vm",        399.5,    399.251095,  false},
    {"days",      0.001,    0.002,       false},
    // clang-format on
}};

} // namespace mirl::test
