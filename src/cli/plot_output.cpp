#include "mirl/cli/plot_output.hpp"

#include <QByteArray>
#include <QImage>
#include <QPainter>
#include <QSize>
#include <QString>

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

#include "mirl/base/error.hpp"
#include "mirl/chart/chart_output.hpp"
#include "mirl/chart/trend_chart.hpp"

namespace mirl {

namespace {

struct FormatName {
    std::string_view ending;
    PlotFormat format;
    const char* name; ///< for messages
};

constexpr std::array<FormatName, 2> kFormats{{
    {".svg", PlotFormat::Svg, "SVG"},
    {".png", PlotFormat::Png, "PNG"},
}};

// Qt reads the font files the first time a text is measured, which takes longer than drawing the
// whole chart. A small chart drawn on the side while the run goes on does it, and the chart of
// the run then finds the fonts ready. (Each thread keeps the faces it uses in a cache of its
// own, but these are quickly made once the files are read.)
void ReadFonts() {
    const std::array<double, 2> days{0, 1};
    const std::array<double, 2> values{0, 1};
    TrendChart chart;
    chart.panels.push_back({QStringLiteral("Plant"),
                            {{{{QStringLiteral("Vm"),
                                QStringLiteral("Goods"),
                                Qt::black,
                                {days, values},
                                {},
                                QStringLiteral("Inventory")}}}}});
    chart.markers.push_back({0.5, QStringLiteral("Inventory Control Ref \u2192 900")});
    const QSize size(320, 240);
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    DrawTrendChart(painter, size, chart);
}

bool EndsInIgnoringCase(std::string_view text, std::string_view ending) {
    if (text.size() < ending.size()) return false;
    return std::equal(ending.begin(), ending.end(), text.end() - ending.size(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) ==
               std::tolower(static_cast<unsigned char>(b));
    });
}

} // namespace

std::optional<PlotFormat> PlotFormatOf(std::string_view path) {
    for (const FormatName& format : kFormats) {
        if (EndsInIgnoringCase(path, format.ending)) return format.format;
    }
    return std::nullopt;
}

PlotOutput::PlotOutput(std::string path, int width, int height)
    : path_(std::move(path)), format_(PlotFormatOf(path_).value_or(PlotFormat::Png)), width_(width),
      height_(height) {}

PlotOutput::~PlotOutput() {
    if (preparation_.joinable()) preparation_.join();
}

void PlotOutput::Prepare() {
    file_.Open(path_);
    // The fonts, and the image's memory, which the system hands out page by page as it is
    // first written: both take longer than the drawing itself.
    preparation_ = std::thread([this] {
        ReadFonts();
        if (format_ != PlotFormat::Png) return;
        canvas_ = QImage(width_, height_, QImage::Format_RGB32);
        canvas_.fill(Qt::white);
    });
}

void PlotOutput::Render(const TrendChart& chart) {
    if (preparation_.joinable()) preparation_.join();
    const QSize size(width_, height_);
    QByteArray bytes;
    if (format_ == PlotFormat::Svg) {
        bytes = RenderSvg(
            size, [&chart](QPainter& painter, QSize area) { DrawTrendChart(painter, area, chart); },
            QStringLiteral("Mirl trends"));
    } else if (!canvas_.isNull()) {
        {
            QPainter painter(&canvas_);
            DrawTrendChart(painter, size, chart);
        }
        bytes = EncodePng(canvas_);
    }
    if (bytes.isEmpty()) {
        const auto format =
            std::find_if(kFormats.begin(), kFormats.end(),
                         [this](const FormatName& f) { return f.format == format_; });
        throw Failure(Error("cannot draw the chart for '" + path_ + "' as " + format->name));
    }
    file_.Write(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

} // namespace mirl
