#pragma once

#include <QColor>
#include <QString>

#include <cstddef>

namespace mirl {

/// How every chart looks: fonts, colours and spacing, in pixels.
struct ChartStyle {
    QString fontFamily = QStringLiteral("Arial");
    int fontPixelSize = 11;  ///< tick labels, legends and marker labels
    int titlePixelSize = 12; ///< panel titles and chart titles, in bold

    QColor background{255, 255, 255};
    QColor plotBackground{255, 255, 255};
    QColor plotFrame{170, 170, 170};
    QColor grid{228, 228, 228};
    QColor text{0, 0, 0};
    QColor marker{90, 90, 90}; ///< lines and labels of the marked days

    bool antialias = true;    ///< smooth lines; off draws faster
    int margin = 6;           ///< around the whole picture
    int panelGap = 8;         ///< between two panels
    int stripGap = 4;         ///< between two strips of a panel
    int minTimeTickGap = 70;  ///< least distance between two labelled ticks on the time axis
    int minValueTickGap = 14; ///< least distance between two labelled ticks on a value axis
};

/// `style` with its texts `zoom` times larger, and the room around and between them with them;
/// lines and colours stay as they are.
ChartStyle ZoomedChartStyle(const ChartStyle& style, double zoom);

/// A colour for the index-th series without a colour of its own: ten distinct colours that read
/// well on white (matplotlib's "tab10"), then round again.
QColor PaletteColour(std::size_t index);

/// True for a colour too pale to show as a thin line on white (the yellow of Fm, the pinks of the
/// incomes): such lines get a darker outline beneath them.
bool IsLightColour(const QColor& colour);

/// The outline drawn beneath a light colour, and the frame of its legend swatch.
QColor OutlineColour(const QColor& colour);

/// `colour` mixed with white, `share` (0 to 1) of the way; a light colour starts from its outline,
/// so that it still shows on white.
QColor LighterColour(const QColor& colour, double share);

/// The pale line of a run drawn behind another for comparison.
QColor PaleColour(const QColor& colour);

} // namespace mirl
