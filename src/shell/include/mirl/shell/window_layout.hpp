#pragma once

#include <array>
#include <string_view>

#include "mirl/model/control_id.hpp"

namespace mirl {

// Where everything stands on the main window, in client pixels at 96 pixels per inch with the
// content scrolled to its origin. The captions, names and ranges of the parameter controls are in
// the parameter table; this is only their placement.

struct PixelRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    constexpr int right() const { return left + width; }
    constexpr int bottom() const { return top + height; }
};

enum class LabelAlignment : unsigned char { Centred, Left };

/// One parameter row: the caption label on the left and the spin edit beside it.
struct ParameterRow {
    ControlId control;
    int labelTop;
    int labelWidth;
    LabelAlignment alignment;
    int editTop;
    int tabOrder;
};

inline constexpr int kLabelLeft = 0;
inline constexpr int kLabelHeight = 14;
inline constexpr int kEditLeft = 112;
inline constexpr int kEditWidth = 49;
inline constexpr int kEditHeight = 23;

/// The sixteen rows, in ControlId order.
inline constexpr std::array<ParameterRow, kControlCount> kParameterRows{{
    // clang-format off
    {ControlId::Sw,       16,  64, LabelAlignment::Centred,  16,  0},
    {ControlId::SEp,      40, 106, LabelAlignment::Centred,  40,  1},
    {ControlId::SrefVm,   64, 105, LabelAlignment::Centred,  64,  2},
    {ControlId::SgainVm,  88, 110, LabelAlignment::Centred,  88,  3},
    {ControlId::SrefRm,  112, 101, LabelAlignment::Centred, 112,  4},
    {ControlId::SgainRm, 136, 106, LabelAlignment::Centred, 136,  5},
    {ControlId::SUw,     215, 103, LabelAlignment::Centred, 216, 15},
    {ControlId::SrefVw,  240, 103, LabelAlignment::Centred, 240,  6},
    {ControlId::SgainVw, 264, 110, LabelAlignment::Left,    264,  7},
    {ControlId::SrefRw,  290, 101, LabelAlignment::Centred, 288,  8},
    {ControlId::SgainRw, 314, 106, LabelAlignment::Centred, 312,  9},
    {ControlId::SUk,     399, 103, LabelAlignment::Centred, 400, 10},
    {ControlId::SrefVk,  424, 103, LabelAlignment::Centred, 424, 11},
    {ControlId::SGainVk, 448, 110, LabelAlignment::Left,    448, 12},
    {ControlId::SrefRk,  474, 101, LabelAlignment::Centred, 472, 13},
    {ControlId::SgainRk, 499, 106, LabelAlignment::Centred, 496, 14},
    // clang-format on
}};

constexpr const ParameterRow& Row(ControlId id) {
    return kParameterRows[Index(id)];
}

/// A spin edit's place in the content.
constexpr PixelRect EditRect(ControlId id) {
    return {kEditLeft, Row(id).editTop, kEditWidth, kEditHeight};
}

/// A section title above a group of controls, in its own font height.
struct SectionTitle {
    std::string_view name;
    PixelRect rect;
    std::string_view caption;
    int fontHeight;
    bool variablePitch;
};

inline constexpr std::array<SectionTitle, 3> kSectionTitles{{
    {"Label1", {56, 0, 33, 10}, "P L A N T", -8, false},
    {"Label2", {8, 192, 143, 10}, "W A G E   I N C O M E  C O N S U M E R", -8, false},
    {"Label3", {8, 378, 135, 12}, "CAPITAL INCOME CONSUMER", -9, true},
}};

/// The picture on the right.
inline constexpr PixelRect kPictureRect{472, 0, 329, 497};

/// The extent of the content (its scroll range): the picture's right edge, the last edit's
/// bottom.
inline constexpr int kContentWidth = kPictureRect.right();
inline constexpr int kContentHeight = EditRect(ControlId::SgainRk).bottom();
static_assert(kContentWidth == 801 && kContentHeight == 519);

/// The window's bounds when it is not maximised (outer size, screen pixels).
inline constexpr PixelRect kRestoredBounds{221, 141, 569, 431};

/// The window font: "Arial", character height 11 pixels.
inline constexpr std::string_view kWindowFontName = "Arial";
inline constexpr int kWindowFontHeight = -11;

} // namespace mirl
