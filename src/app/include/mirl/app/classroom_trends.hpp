#pragma once

#include <QByteArray>
#include <QObject>
#include <QSize>
#include <QThreadPool>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "mirl/app/sector_trend.hpp"
#include "mirl/model/sector.hpp"

namespace mirl {

class SessionLog;
class TrendHistory;

/// A student's trend picture, ready to be sent.
struct TrendPicture {
    Sector sector = Sector::Plant;
    std::int64_t tick = 0; ///< the ticks done at the history's newest point
    QSize size;
    QByteArray png; ///< the picture as a PNG file
};

// The students' trend pictures, drawn when asked and encoded as PNG files. The window's thread
// must keep its pace, so each picture is drawn by its sector's live canvas (a fraction of a
// millisecond), and the encoding, which costs a few milliseconds, is done by a worker thread of
// its own on a copy of the picture; the file comes back to the window's thread through its event
// queue and is handed on there. A sector whose last picture is still being encoded is not drawn
// again until it is done.

class ClassroomTrends final : public QObject {
public:
    /// Takes a picture once encoded, on the window's thread.
    using Delivery = std::function<void(const TrendPicture& picture)>;

    /// The trends of `history`, marked with the changes of `log`; both outlive this.
    ClassroomTrends(const TrendHistory& history, const SessionLog& log, Delivery delivery);
    /// Waits for a picture being encoded, which is then not delivered.
    ~ClassroomTrends() override;
    ClassroomTrends(const ClassroomTrends&) = delete;
    ClassroomTrends& operator=(const ClassroomTrends&) = delete;

    /// Draws `sector`'s picture now and has it encoded; nothing while the history is empty or the
    /// sector's last picture is still being encoded.
    void Draw(Sector sector);

private:
    void Encoded(TrendPicture picture);

    const TrendHistory& history_;
    const SessionLog& log_;
    Delivery delivery_;
    std::array<std::unique_ptr<SectorTrend>, 3> sectors_;
    std::array<bool, 3> encoding_{};
    QThreadPool encoder_;
};

} // namespace mirl
