#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "mirl/dashboard/dashboard.hpp"
#include "mirl/model/market.hpp"
#include "mirl/model/parameter_table.hpp"
#include "mirl/shell/surface.hpp"
#include "mirl/shell/window_layout.hpp"

namespace mirl::test {

/// The gauges' left edge x0 in the standard layout: edit left 112 + width 49 + 70.
inline constexpr int kStandardX0 = 231;

/// The client height at start in the tests, which places the status line, pixels.
inline constexpr std::int32_t kStartClientHeight = 600;

/// A market at its start values with every control at its default.
inline Market DefaultMarket() {
    Market market;
    market.InitModel(DefaultControlValue);
    return market;
}

/// One panel's place in the standard layout.
struct PanelPlace {
    const char* name;
    ControlId topAnchor;
    int firstRow;
    int eraseOffset;
    int textOffset;
};

inline constexpr PanelPlace kPlantPlace{"plant", ControlId::Sw, 0, 1, 1};
inline constexpr PanelPlace kWagePlace{"wage", ControlId::SUw, 7, 0, 2};
inline constexpr PanelPlace kCapitalPlace{"capital", ControlId::SUk, 11, 0, 1};

/// The bar's top y of slot `slot` in the standard layout.
inline int BarTop(const PanelPlace& panel, int slot) {
    return EditRect(panel.topAnchor).top + 6 + 14 * slot;
}

/// A surface that records what is drawn on it. Every character is 4 pixels wide.
class RecordingSurface final : public Surface {
public:
    static constexpr int kCharWidth = 4;

    struct Text {
        int x;
        int y;
        std::string text;
        Rgb brush;
        std::string fontName;
        int fontHeight;
    };
    struct Fill {
        int left;
        int top;
        int right;
        int bottom;
        Rgb brush;
    };
    struct Line {
        int fromX;
        int fromY;
        int toX;
        int toY;
    };

    void SetBrushColour(Rgb colour) override { brush = colour; }
    Rgb BrushColour() const override { return brush; }
    void FillRect(int left, int top, int right, int bottom) override {
        fills.push_back({left, top, right, bottom, brush});
    }
    void SetFontName(std::string_view name) override { fontName = name; }
    void SetFontHeight(int height) override { fontHeight = height; }
    int TextWidth(std::string_view text) override {
        ++measures;
        return kCharWidth * static_cast<int>(text.size());
    }
    void TextOut(int x, int y, std::string_view text) override {
        texts.push_back({x, y, std::string(text), brush, fontName, fontHeight});
    }
    void MoveTo(int x, int y) override {
        penX = x;
        penY = y;
    }
    void LineTo(int x, int y) override {
        lines.push_back({penX, penY, x, y});
        penX = x;
        penY = y;
    }

    void Clear() {
        texts.clear();
        fills.clear();
        lines.clear();
    }

    Rgb brush = kBackdropColour;
    std::string fontName = "Arial";
    int fontHeight = -11;
    int penX = 0;
    int penY = 0;
    int measures = 0;
    std::vector<Text> texts;
    std::vector<Fill> fills;
    std::vector<Line> lines;
};

} // namespace mirl::test
