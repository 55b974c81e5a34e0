#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "mirl/base/error.hpp"
#include "mirl/classroom/classroom_settings.hpp"
#include "mirl/classroom/connection_admission.hpp"
#include "mirl/classroom/join_backoff.hpp"
#include "mirl/classroom/rate_limit.hpp"
#include "mirl/classroom/request_head.hpp"
#include "mirl/classroom/roster.hpp"
#include "mirl/classroom/server_message.hpp"
#include "mirl/classroom/trend_pictures.hpp"
#include "mirl/classroom/trend_schedule.hpp"
#include "mirl/dashboard/dashboard.hpp"

class QHttpServer;
class QTcpSocket;
class QWebSocket;
class QWebSocketServer;

namespace mirl {

/// What the classroom asks of the window: a student's change made through the window's own
/// handlers, and the controls' texts.
struct ClassroomHooks {
    /// The control's text becomes `text` as if typed there; then, with `leave`, the control is
    /// left (the leave rule). `by` names the student for the session's log.
    std::function<void(ControlId, const QString& text, bool leave, const std::string& by)> change;
    /// One arrow step of the control.
    std::function<void(ControlId, bool up, const std::string& by)> step;
    /// The text a control holds now.
    std::function<QString(ControlId)> text;
};

/// The limits of the classroom's server.
struct ClassroomLimits {
    double messagesPerSecond = 20; ///< a connection's messages; more are dropped unread
    double messageBurst = 40;
    int mostDropped = 200;       ///< dropped messages that close a connection
    double changesPerSecond = 5; ///< a student's changes and steps; more are refused
    double changeBurst = 10;
    int framesPerSecond = 24;         ///< state frames sent at most
    qint64 mostUnsent = 64 * 1024;    ///< bytes waiting for a reader before its frames are dropped
    int socketSendBuffer = 64 * 1024; ///< the system's send buffer of a student's connection
    std::chrono::milliseconds stuckLimit{10000}; ///< dropping frames this long disconnects
    std::chrono::milliseconds headLimit{2000};   ///< a request's head must come within this
    std::chrono::milliseconds joinLimit{10000};  ///< a WebSocket must join within this
    std::chrono::milliseconds httpLimit{30000};  ///< a page's connection is closed after this
    /// The places of connections that are not a joined student's; the joins' is raised to the
    /// class's size, so that a whole class may open the page at once.
    AdmissionLimits admission;
    int listenBacklog = 256; ///< connections the system holds until they are taken
    int sendsPerPass = 4;    ///< frames sent in one pass of the event loop
};

/// The classroom's server: the page's files over HTTP and one WebSocket per student, on the
/// thread and event loop of the window, never blocking it. Every connection holds a place until
/// its student joins (ConnectionAdmission: a few per address, the oldest of the busiest address
/// dropped for a newcomer) and starts with its request's head read whole (bounded in size and
/// time) and its Host checked; a WebSocket
/// handshake also needs the page's own origin, then a join with the code (compared in constant
/// time; wrong codes are slowed and then refused per address). A joined student gets the
/// dashboard at most 24 times a second, and a student of a sector the picture of its trend about
/// once a second, sent a few connections per pass of the event loop; a reader that falls behind has
/// its frames dropped (the newest state wins) and one that stays behind is disconnected. Changes
/// are checked against the student's role, the freeze and a rate limit before they reach the
/// window.
class ClassroomServer final : public QObject {
    Q_OBJECT

public:
    ClassroomServer(ClassroomSettings settings, ClassroomHooks hooks, std::string decimalSeparator,
                    ClassroomLimits limits = {}, QObject* parent = nullptr);
    ~ClassroomServer() override;

    /// Listens where the settings say.
    Status Start();

    /// The address to open, "http://192.168.1.5:8765/": the address listened on, or for every
    /// address the machine's first that is up and not a loopback one.
    QString address() const { return address_; }
    /// The join code.
    const std::string& code() const { return code_; }
    /// The port listened on.
    std::uint16_t port() const { return port_; }

    /// The dashboard after `tick` ticks, as drawn; sent to the students within a frame's time.
    void ShowState(std::int64_t tick, const DashboardReading& reading);
    /// A control's text changed, whoever changed it.
    void ShowText(ControlId id, const QString& text);

    /// The sector whose trend picture is to be drawn now, if any: one sector at a time, each
    /// about once a second while a student of its role is connected (TrendSchedule).
    std::optional<Sector> TrendDue();
    /// A new picture of `sector`'s trend after `tick` ticks, a PNG file of `width` x `height`
    /// pixels: sent to the sector's students (a few connections per pass of the event loop, as
    /// the state), and kept for those who join the sector later. Watchers get none.
    void ShowTrend(Sector sector, std::int64_t tick, int width, int height, const QByteArray& png);

    const Roster& roster() const { return roster_; }
    void SetRole(StudentId id, Role role);
    void Remove(StudentId id);
    void SetFrozen(bool frozen);
    void SetStudentsChooseRoles(bool choose);

signals:
    /// A student joined, left, came back, changed something or was changed by the teacher.
    void rosterChanged();

private:
    struct Connection;
    class Gate;
    class Listener;

    void OnSocket(QTcpSocket* socket);
    /// Closes the connection whose place was given to a newcomer, once the current call is over.
    void Drop(std::optional<ConnectionAdmission::Id> place);
    /// The connection has joined or closed: it holds its place no more.
    void FreePlace(ConnectionAdmission::Id place);
    void OnHead(QTcpSocket* socket, Gate& gate);
    void OnWebSocket(QWebSocket* socket);
    void OnMessage(Connection& connection, const QString& text);
    void OnJoin(Connection& connection, const JoinMessage& join);
    void OnChange(Connection& connection, ControlId control, std::optional<std::int64_t> id,
                  const std::function<void(const std::string&)>& apply);
    void Refuse(Connection& connection, Refusal refusal, const std::string& detail = {},
                std::optional<std::int64_t> id = {}, std::optional<int> retryAfter = {});
    /// Sends a message to one connection unless too much waits for it already.
    bool Send(Connection& connection, const QString& text);
    void Close(Connection& connection, int code, const QString& reason);
    void Closed(QWebSocket* socket);
    void SendFrames();
    void BuildFrame();
    Connection* ConnectionOf(StudentId id);
    void AllowHosts();

    ClassroomSettings settings_;
    ClassroomHooks hooks_;
    std::string decimalSeparator_;
    ClassroomLimits limits_;
    std::string code_;
    QString address_;
    std::uint16_t port_ = 0;

    Roster roster_;
    JoinBackoff backoff_;
    HostCheck hosts_;

    std::unique_ptr<QHttpServer> http_;
    std::unique_ptr<QWebSocketServer> webSockets_;
    /// The HTTP server owns it once bound to it.
    QPointer<Listener> listener_;
    ConnectionAdmission admission_;
    ConnectionAdmission::Id nextPlace_ = 1;
    /// The connections that hold a place, by its number.
    std::unordered_map<ConnectionAdmission::Id, QPointer<QTcpSocket>> placed_;
    std::vector<std::unique_ptr<Connection>> connections_;
    /// Each student's changes, kept across reconnections.
    std::unordered_map<StudentId, RateLimit> changeLimits_;

    ControlTexts texts_;
    std::int64_t tick_ = 0;
    DashboardReading reading_;
    bool dirty_ = false;
    QString frame_;
    std::uint64_t frameVersion_ = 0;
    TrendSchedule trendSchedule_;
    TrendPictures trends_;
    QTimer frameTimer_;
    QTimer sendTimer_;
    std::size_t sendNext_ = 0;
};

} // namespace mirl
