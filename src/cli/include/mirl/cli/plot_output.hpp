#pragma once

#include <QImage>

#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "mirl/cli/atomic_file.hpp"

namespace mirl {

struct TrendChart;

/// The picture formats of --plot.
enum class PlotFormat { Svg, Png };

/// The format a file's name asks for by how it ends: ".svg" or ".png", in any case; none for
/// any other name.
std::optional<PlotFormat> PlotFormatOf(std::string_view path);

/// The runner's trend chart (--plot), drawn once the run is over as an SVG or PNG picture, by
/// the name of its file. It draws with Qt, which must be started first (GuiPlatform).
class PlotOutput {
public:
    /// A picture of `width` x `height` pixels, to be saved in `path`, whose name ends in .svg or
    /// .png.
    PlotOutput(std::string path, int width, int height);
    ~PlotOutput();
    PlotOutput(const PlotOutput&) = delete;
    PlotOutput& operator=(const PlotOutput&) = delete;

    /// Opens the file, and makes ready for the drawing on a thread of its own while the run goes
    /// on; called before the run begins. Throws Failure naming the file and the reason.
    void Prepare();

    /// Draws `chart`, encodes it and writes it to the file; the target is not touched until
    /// the file is committed.
    void Render(const TrendChart& chart);

    /// The file the picture goes to, for the commit.
    AtomicFile& file() { return file_; }

private:
    std::string path_;
    PlotFormat format_;
    int width_;
    int height_;
    AtomicFile file_;
    std::thread preparation_;
    QImage canvas_; ///< the PNG's image, made white beforehand
};

} // namespace mirl
