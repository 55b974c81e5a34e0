#include "mirl/app/side_window_placement.hpp"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>

namespace mirl {

namespace {

/// `wanted`, or less where only `room` is left, never less than `least` (nor more than `most`).
int Fitted(int wanted, int room, int least, int most) {
    return std::clamp(std::min(wanted, room), std::min(least, most), most);
}

/// Where a window may stand: from `left`, `width` wide, from `top` down to the area's bottom.
struct Column {
    int left = 0;
    int width = 0;
    int top = 0;
};

/// The new window's place among the others: its sizes framed, the area and the others' frames.
struct Placing {
    QRect area;
    QSize wanted; ///< frame included
    QSize least;  ///< frame included
    std::span<const PlacedSideWindow> others;

    int Bottom() const { return area.bottom() + 1; }

    /// Which of the others stand across `column`, below its top.
    std::vector<std::size_t> Across(const Column& column) const {
        std::vector<std::size_t> across;
        for (std::size_t i = 0; i < others.size(); ++i) {
            const QRect& other = others[i].frame;
            if (other.left() < column.left + column.width && other.right() + 1 > column.left &&
                other.bottom() + 1 > column.top && other.top() < Bottom()) {
                across.push_back(i);
            }
        }
        return across;
    }

    /// At the column's top as if alone: lower where the area is, moved up within it where even
    /// the least height is not left below the top.
    QRect Alone(const Column& column) const {
        const int height =
            Fitted(wanted.height(), Bottom() - column.top, least.height(), area.height());
        return QRect(column.left, std::min(column.top, Bottom() - height), column.width, height);
    }

    /// In the column's topmost gap between the others that holds `need`, at the wanted height
    /// where the gap holds it; none where no gap does. With `tallest`, in the tallest gap that
    /// holds `need` instead.
    std::optional<QRect> Between(const Column& column, int need, bool tallest) const {
        std::vector<std::pair<int, int>> rows; // the others' tops and bottoms, top down
        for (const std::size_t i : Across(column))
            rows.emplace_back(others[i].frame.top(), others[i].frame.bottom() + 1);
        rows.emplace_back(Bottom(), Bottom());
        std::sort(rows.begin(), rows.end());
        std::optional<QRect> found;
        int gapTop = column.top;
        for (const auto& [top, bottom] : rows) {
            const int room = top - gapTop;
            if (room >= need && (!found || room > found->height())) {
                found = QRect(column.left, gapTop, column.width, std::min(room, wanted.height()));
                if (!tallest) return found;
            }
            gapTop = std::max(gapTop, bottom);
        }
        return found;
    }

    /// Below the lowest of the others in the column, which keeps its top and is made lower, the
    /// two sharing the height from its top down in proportion to their wanted heights; none where
    /// that leaves either less than its least height, or would make that one higher.
    std::optional<SidePlacement> Shared(const Column& column) const {
        const std::vector<std::size_t> across = Across(column);
        if (across.empty()) return std::nullopt;
        const std::size_t lowest =
            *std::max_element(across.begin(), across.end(), [&](std::size_t a, std::size_t b) {
                return others[a].frame.bottom() < others[b].frame.bottom();
            });
        const PlacedSideWindow& above = others[lowest];
        const int top = above.frame.top();
        const int height = Bottom() - top;
        const std::int64_t weights = std::int64_t{above.wantedHeight} + wanted.height();
        if (height <= 0 || weights <= 0) return std::nullopt;
        const auto share =
            static_cast<int>((height * std::int64_t{above.wantedHeight} + weights / 2) / weights);
        const int kept = std::min({share, above.frame.height(), height - least.height()});
        const int aboveLeast =
            std::min(std::max(above.leastHeight, kLeastSideHeight), area.height());
        if (kept < std::min(aboveLeast, above.frame.height())) return std::nullopt;
        const QRect frame(column.left, top + kept, column.width,
                          std::min(height - kept, wanted.height()));
        if (frame.top() < column.top) return std::nullopt;
        SidePlacement placed{frame, {}};
        for (std::size_t i = 0; i < others.size(); ++i) {
            QRect other = others[i].frame;
            if (i == lowest) {
                other.setHeight(kept);
            } else if (other.intersects(frame)) {
                return std::nullopt;
            }
            placed.others.push_back(other);
        }
        return placed;
    }

    /// Left of the others across the column, right of `leftBound`, where that leaves the least
    /// width and a gap there; none otherwise.
    std::optional<QRect> LeftOf(const Column& column, int leftBound) const {
        const std::vector<std::size_t> across = Across(column);
        if (across.empty()) return std::nullopt;
        int right = column.left + column.width;
        for (const std::size_t i : across)
            right = std::min(right, others[i].frame.left());
        if (right - leftBound < least.width()) return std::nullopt;
        const int width = std::min(wanted.width(), right - leftBound);
        return Between(Column{right - width, width, column.top}, least.height(), false);
    }
};

} // namespace

SidePlacement PlaceSideWindow(const QRect& area, const QRect& mainClient, const QRect& controls,
                              const SideWindow& window, std::span<const PlacedSideWindow> others) {
    const QSize wantedFrame = window.wanted.grownBy(window.frame);
    const QSize leastFrame =
        window.least.grownBy(window.frame).expandedTo({kLeastSideWidth, kLeastSideHeight});
    const QRect mainFrame = mainClient.marginsAdded(window.frame);
    const int areaEnd = area.right() + 1;
    const Placing placing{area, wantedFrame, leastFrame.boundedTo(area.size()), others};

    // The columns it may stand in, the first preferred: beside the main window's frame, where
    // that leaves room enough; at the area's right edge, below the main window's caption, right
    // of its controls.
    struct Choice {
        Column column;
        int leftBound = 0; ///< how far left of the others it may stand
    };
    std::vector<Choice> choices;
    const int besideLeft = mainFrame.right() + 1;
    if (besideLeft >= area.left() && areaEnd - besideLeft >= wantedFrame.width()) {
        const int top = std::clamp(mainFrame.top(), area.top(), placing.Bottom() - 1);
        choices.push_back({{besideLeft, wantedFrame.width(), top}, besideLeft});
    }
    const int leftBound =
        controls.isEmpty() ? area.left() : std::max(area.left(), controls.right() + 1);
    const int width =
        Fitted(wantedFrame.width(), areaEnd - leftBound, leastFrame.width(), area.width());
    const int top = std::clamp(mainClient.top(), area.top(), placing.Bottom() - 1);
    choices.push_back({{areaEnd - width, width, top}, leftBound});

    const std::vector<QRect> unchanged = [&] {
        std::vector<QRect> frames;
        for (const PlacedSideWindow& other : others)
            frames.push_back(other.frame);
        return frames;
    }();
    if (others.empty()) return {placing.Alone(choices.front().column), unchanged};
    for (const Choice& choice : choices) {
        if (const auto placed = placing.Between(choice.column, wantedFrame.height(), false)) {
            return {*placed, unchanged};
        }
    }
    for (const Choice& choice : choices) {
        if (auto placed = placing.Shared(choice.column)) return std::move(*placed);
    }
    for (const Choice& choice : choices) {
        if (const auto placed = placing.Between(choice.column, placing.least.height(), true)) {
            return {*placed, unchanged};
        }
    }
    for (const Choice& choice : choices) {
        if (const auto placed = placing.LeftOf(choice.column, choice.leftBound)) {
            return {*placed, unchanged};
        }
    }
    return {placing.Alone(choices.front().column), unchanged};
}

} // namespace mirl
