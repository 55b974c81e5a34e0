#include "mirl/classroom/classroom_server.hpp"

#include <QFile>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QHttpServerResponse>
#include <QNetworkInterface>
#include <QTcpServer>
#include <QTcpSocket>
#include <QWebSocket>
#include <QWebSocketCorsAuthenticator>
#include <QWebSocketServer>

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>
#include <utility>

#include "mirl/base/text.hpp"
#include "mirl/classroom/rate_limit.hpp"
#include "mirl/classroom/secret.hpp"
#include "mirl/model/parameter_table.hpp"
#include "mirl/qtext/qt_string.hpp"

namespace mirl {

namespace {

/// The page's files, built into the program; nothing else is ever served.
struct PageFile {
    const char* path;     ///< as asked for
    const char* resource; ///< where it is built in
    const char* type;
};
constexpr PageFile kPageFiles[] = {
    {"/", ":/classroom/index.html", "text/html; charset=utf-8"},
    {"/classroom.js", ":/classroom/classroom.js", "text/javascript; charset=utf-8"},
    {"/classroom.css", ":/classroom/classroom.css", "text/css; charset=utf-8"},
};

/// Nothing from elsewhere, no inline script or style, no framing, no form sent anywhere; pictures
/// from the page's own files or from bytes it was sent (the trend's, through an object URL).
constexpr const char* kContentSecurityPolicy =
    "default-src 'self'; script-src 'self'; style-src 'self'; img-src 'self' blob:; "
    "connect-src 'self'; object-src 'none'; base-uri 'none'; form-action 'none'; "
    "frame-ancestors 'none'";

// Close codes of the classroom's own (4000-4999 are the application's).
constexpr int kClosedRemoved = 4001;
constexpr int kClosedReplaced = 4002;
constexpr int kClosedWrongCode = 4003;
constexpr int kClosedTryLater = 4004;
constexpr int kClosedFlood = 4005;
constexpr int kClosedNoJoin = 4006;

/// Where a connection stands before it is handed on.
enum class Stage : unsigned char { Head, Page, WebSocket, Refused };

void Answer(QTcpSocket* socket, const char* status) {
    socket->write(QByteArray("HTTP/1.1 ") + status +
                  "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    socket->disconnectFromHost();
}

/// An address as a Host header names it.
QByteArray HostText(const QHostAddress& address, std::uint16_t port) {
    QString host = address.toString();
    if (address.protocol() == QAbstractSocket::IPv6Protocol) host = u'[' + host + u']';
    return (host + u':' + QString::number(port)).toUtf8();
}

/// The address a connection's places and a join's wrong codes are counted against: an IPv6
/// address by its /64 network, which one machine may fill.
std::string AddressKey(const QHostAddress& address) {
    bool isIpv4 = false;
    const quint32 ipv4 = address.toIPv4Address(&isIpv4);
    if (isIpv4) return QHostAddress(ipv4).toString().toStdString();
    const Q_IPV6ADDR bytes = address.toIPv6Address();
    return std::string(reinterpret_cast<const char*>(bytes.c), 8);
}

bool NeedsUpgradeCheck(const QByteArray& peeked) {
    return peeked.toLower().contains("\nupgrade:");
}

} // namespace

/// Kept with each TCP connection until its head is read, and with a page's connection after.
class ClassroomServer::Gate final : public QObject {
public:
    Gate(QObject* parent, ConnectionAdmission::Id place_) : QObject(parent), place(place_) {
        timer.setSingleShot(true);
    }
    Stage stage = Stage::Head;
    ConnectionAdmission::Id place;
    QTimer timer{this};
};

/// A QTcpServer that lets the classroom read each connection's head before handing it on.
class ClassroomServer::Listener final : public QTcpServer {
public:
    explicit Listener(ClassroomServer& server) : QTcpServer(&server), server_(server) {}

    /// Hands a connection to the HTTP server, which waits for newConnection.
    void Hand(QTcpSocket* socket) {
        addPendingConnection(socket);
        emit newConnection();
    }

protected:
    void incomingConnection(qintptr handle) override {
        auto* socket = new QTcpSocket(this);
        if (!socket->setSocketDescriptor(handle)) {
            delete socket;
            return;
        }
        server_.OnSocket(socket);
    }

private:
    ClassroomServer& server_;
};

struct ClassroomServer::Connection {
    QWebSocket* socket = nullptr;
    ConnectionAdmission::Id place = 0; ///< its place until it joins; 0: none
    std::string address;
    StudentId student = 0;
    RateLimit messages;
    int dropped = 0;
    std::uint64_t frameSent = 0;
    TrendPictures::Sent trendSent; ///< the trend picture sent last
    std::optional<ClassroomTime> stuckSince;
    std::unique_ptr<QTimer> joinTimer;
    bool closed = false; ///< closed or closing: nothing more is sent or taken
};

ClassroomServer::ClassroomServer(ClassroomSettings settings, ClassroomHooks hooks,
                                 std::string decimalSeparator, ClassroomLimits limits,
                                 QObject* parent)
    : QObject(parent), settings_(std::move(settings)), hooks_(std::move(hooks)),
      decimalSeparator_(std::move(decimalSeparator)), limits_(limits),
      code_(settings_.code.empty() ? NewJoinCode() : settings_.code),
      roster_(settings_.mostStudents, NewSessionToken), admission_([&] {
          AdmissionLimits admission = limits.admission;
          admission.joins = std::max(admission.joins, settings_.mostStudents);
          return admission;
      }()) {
    for (const ParameterControl& control : kControls) {
        texts_[Index(control.id)] = hooks_.text(control.id).toStdString();
    }
    frameTimer_.setInterval(std::max(1, 1000 / std::max(1, limits_.framesPerSecond)));
    connect(&frameTimer_, &QTimer::timeout, this, [this] { BuildFrame(); });
    sendTimer_.setInterval(0);
    connect(&sendTimer_, &QTimer::timeout, this, [this] { SendFrames(); });
}

ClassroomServer::~ClassroomServer() {
    frameTimer_.stop();
    sendTimer_.stop();
    for (const auto& connection : connections_) {
        QObject::disconnect(connection->socket, nullptr, this, nullptr);
        connection->socket->abort();
        connection->socket->deleteLater();
    }
    connections_.clear();
    changeLimits_.clear();
    if (listener_ != nullptr) {
        QObject::disconnect(listener_.data(), nullptr, this, nullptr);
        listener_->close();
    }
    // The connections still waiting (a page's kept open, a head half sent, a handshake) end now,
    // while the places they free are still here: left to the members' own ends, they would free
    // them after the places had gone.
    http_.reset();
    webSockets_.reset();
    delete listener_.data();
}

Status ClassroomServer::Start() {
    http_ = std::make_unique<QHttpServer>();
    for (const PageFile& file : kPageFiles) {
        QFile resource(QString::fromLatin1(file.resource));
        if (!resource.open(QIODevice::ReadOnly)) {
            return Error(std::string("the classroom's page ") + file.resource + " is not built in");
        }
        const QByteArray body = resource.readAll();
        const QByteArray type = file.type;
        http_->route(QString::fromLatin1(file.path), QHttpServerRequest::Method::Get,
                     [body, type] { return QHttpServerResponse(type, body); });
    }
    http_->afterRequest([](QHttpServerResponse&& response) {
        response.addHeader("Content-Security-Policy", kContentSecurityPolicy);
        response.addHeader("X-Content-Type-Options", "nosniff");
        response.addHeader("Referrer-Policy", "no-referrer");
        response.addHeader("Cache-Control", "no-store");
        response.addHeader("X-Frame-Options", "DENY");
        return std::move(response);
    });

    webSockets_ = std::make_unique<QWebSocketServer>(QStringLiteral("Mirl classroom"),
                                                     QWebSocketServer::NonSecureMode);
    webSockets_->setHandshakeTimeout(static_cast<int>(limits_.headLimit.count()));
    // The origin was checked against the Host when the head came; this is the second lock.
    connect(webSockets_.get(), &QWebSocketServer::originAuthenticationRequired, this,
            [](QWebSocketCorsAuthenticator* authenticator) {
                authenticator->setAllowed(authenticator->origin().startsWith(u"http://"));
            });
    connect(webSockets_.get(), &QWebSocketServer::newConnection, this, [this] {
        while (QWebSocket* socket = webSockets_->nextPendingConnection())
            OnWebSocket(socket);
    });

    listener_ = new Listener(*this);
    listener_->setMaxPendingConnections(static_cast<int>(limits_.admission.pages));
    listener_->setListenBacklogSize(limits_.listenBacklog);
    if (!listener_->listen(settings_.address, settings_.port)) {
        // The likeliest fault, the default port taken, gets its remedy.
        const std::string why =
            listener_->serverError() == QAbstractSocket::AddressInUseError
                ? "port " + std::to_string(settings_.port) +
                      " is already in use by another program; choose another with "
                      "--classroom=PORT"
                : listener_->errorString().toStdString();
        return Error("cannot serve the classroom on " +
                     HostText(settings_.address, settings_.port).toStdString() + ": " + why);
    }
    port_ = listener_->serverPort();
    http_->bind(listener_.data());
    AllowHosts();
    frameTimer_.start();
    return {};
}

void ClassroomServer::AllowHosts() {
    QHostAddress shown = settings_.address;
    if (settings_.address == QHostAddress(QHostAddress::AnyIPv4)) {
        shown = QHostAddress(QHostAddress::LocalHost);
        bool found = false;
        for (const QNetworkInterface& interface : QNetworkInterface::allInterfaces()) {
            const auto flags = interface.flags();
            const bool usable = flags.testFlag(QNetworkInterface::IsUp) &&
                                flags.testFlag(QNetworkInterface::IsRunning) &&
                                !flags.testFlag(QNetworkInterface::IsLoopBack);
            for (const QNetworkAddressEntry& entry : interface.addressEntries()) {
                const QHostAddress ip = entry.ip();
                if (ip.protocol() != QAbstractSocket::IPv4Protocol) continue;
                hosts_.Allow(HostText(ip, port_));
                if (usable && !found) {
                    shown = ip;
                    found = true;
                }
            }
        }
        hosts_.Allow(HostText(QHostAddress(QHostAddress::LocalHost), port_));
        hosts_.Allow("localhost:" + QByteArray::number(port_));
    } else {
        hosts_.Allow(HostText(settings_.address, port_));
        if (settings_.address.isLoopback()) hosts_.Allow("localhost:" + QByteArray::number(port_));
    }
    address_ = QStringLiteral("http://") + QString::fromUtf8(HostText(shown, port_)) + u'/';
}

void ClassroomServer::OnSocket(QTcpSocket* socket) {
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    const ConnectionAdmission::Id place = nextPlace_++;
    const ConnectionAdmission::Verdict verdict =
        admission_.Arrive(place, AddressKey(socket->peerAddress()));
    if (!verdict.admitted) {
        socket->abort();
        socket->deleteLater();
        return;
    }
    Drop(verdict.dropped);
    placed_.emplace(place, socket);
    auto* gate = new Gate(socket, place);
    connect(&gate->timer, &QTimer::timeout, socket, [socket] { socket->abort(); });
    gate->timer.start(limits_.headLimit);
    // The gate is the socket's child: it lives exactly as long as these connections.
    connect(socket, &QTcpSocket::readyRead, this, [this, socket, gate] { OnHead(socket, *gate); });
    connect(socket, &QTcpSocket::disconnected, this, [this, gate] {
        gate->stage = Stage::Refused;
        FreePlace(gate->place);
    });
    // However the socket ends, even without a disconnection, its place goes with it.
    connect(socket, &QObject::destroyed, this, [this, place] { FreePlace(place); });
}

void ClassroomServer::Drop(std::optional<ConnectionAdmission::Id> place) {
    if (!place) return;
    const auto found = placed_.find(*place);
    if (found == placed_.end()) return;
    QTcpSocket* socket = found->second;
    placed_.erase(found);
    // Not now: the newcomer's own handling is under way, and aborting runs others' handlers.
    if (socket != nullptr) {
        QMetaObject::invokeMethod(
            socket, [socket] { socket->abort(); }, Qt::QueuedConnection);
    }
}

void ClassroomServer::FreePlace(ConnectionAdmission::Id place) {
    admission_.Leave(place);
    placed_.erase(place);
}

void ClassroomServer::OnHead(QTcpSocket* socket, Gate& gate) {
    if (gate.stage == Stage::Page) {
        // A page's connection asks for pages only: a later request that would upgrade it
        // (which the HTTP server would take on without the checks here) ends it.
        if (NeedsUpgradeCheck(socket->peek(kLongestRequestHead))) socket->abort();
        return;
    }
    if (gate.stage != Stage::Head) return;
    const QByteArray peeked = socket->peek(kLongestRequestHead + 4);
    const qsizetype end = peeked.indexOf("\r\n\r\n");
    auto refuse = [&](const char* status) {
        gate.stage = Stage::Refused;
        gate.timer.stop();
        FreePlace(gate.place);
        Answer(socket, status);
    };
    if (end < 0) {
        if (peeked.size() > kLongestRequestHead) refuse("431 Request Header Fields Too Large");
        return;
    }
    const std::optional<RequestHead> head = ReadRequestHead(peeked.left(end));
    if (!head) return refuse("400 Bad Request");
    if (!hosts_.HostAllowed(head->host)) return refuse("421 Misdirected Request");
    if (head->upgrade) {
        if (head->target != "/ws") return refuse("404 Not Found");
        if (!HostCheck::SameOrigin(head->origin, head->host)) return refuse("403 Forbidden");
        const ConnectionAdmission::Verdict verdict = admission_.Advance(gate.place, Waiting::Join);
        if (!verdict.admitted) return refuse("503 Service Unavailable");
        Drop(verdict.dropped);
        gate.stage = Stage::WebSocket;
        gate.timer.stop();
        QObject::disconnect(socket, &QTcpSocket::readyRead, this, nullptr);
        QObject::disconnect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        socket->setParent(nullptr);
        // The system's buffer for a student is bounded too: a reader that stops reading soon
        // shows in bytesToWrite(), and sixty of them cannot pin megabytes each in the kernel.
        socket->setSocketOption(QAbstractSocket::SendBufferSizeSocketOption,
                                limits_.socketSendBuffer);
        // Whole messages go out at once: an answer must not wait for the reader to acknowledge
        // the frame before it (Nagle's rule against a delayed acknowledgement costs 40 ms).
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        webSockets_->handleConnection(socket);
    } else {
        if (NeedsUpgradeCheck(peeked)) return refuse("400 Bad Request");
        const ConnectionAdmission::Verdict verdict = admission_.Advance(gate.place, Waiting::Page);
        if (!verdict.admitted) return refuse("503 Service Unavailable");
        Drop(verdict.dropped);
        gate.stage = Stage::Page;
        gate.timer.start(limits_.httpLimit);
        listener_->Hand(socket);
    }
    // The head is still unread, and its readyRead has passed: the new reader is told again.
    QMetaObject::invokeMethod(
        socket, [socket] { emit socket->readyRead(); }, Qt::QueuedConnection);
}

void ClassroomServer::OnWebSocket(QWebSocket* socket) {
    socket->setMaxAllowedIncomingMessageSize(2 * kLongestClientMessage);
    socket->setMaxAllowedIncomingFrameSize(2 * kLongestClientMessage);
    socket->setReadBufferSize(16 * 1024);
    // Its place is the TCP connection's it came on, the one from the same peer.
    ConnectionAdmission::Id place = 0;
    for (const auto& [number, tcp] : placed_) {
        if (tcp != nullptr && tcp->peerPort() == socket->peerPort() &&
            tcp->peerAddress() == socket->peerAddress()) {
            place = number;
        }
    }
    auto connection = std::make_unique<Connection>(
        Connection{socket,
                   place,
                   AddressKey(socket->peerAddress()),
                   0,
                   RateLimit(limits_.messagesPerSecond, limits_.messageBurst),
                   0,
                   0,
                   {},
                   {},
                   {},
                   false});
    connection->joinTimer = std::make_unique<QTimer>();
    connection->joinTimer->setSingleShot(true);
    Connection* raw = connection.get();
    connect(connection->joinTimer.get(), &QTimer::timeout, this,
            [this, raw] { Close(*raw, kClosedNoJoin, QStringLiteral("no join in time")); });
    connection->joinTimer->start(limits_.joinLimit);
    connections_.push_back(std::move(connection));
    connect(socket, &QWebSocket::textMessageReceived, this,
            [this, raw](const QString& text) { OnMessage(*raw, text); });
    connect(socket, &QWebSocket::binaryMessageReceived, this,
            [this, raw](const QByteArray&) { Refuse(*raw, Refusal::Malformed, "binary"); });
    connect(socket, &QWebSocket::disconnected, this, [this, socket] { Closed(socket); });
}

void ClassroomServer::OnMessage(Connection& connection, const QString& text) {
    if (connection.closed) return;
    if (!connection.messages.Take(ClassroomClock::now())) {
        // Over its budget a connection's messages are dropped unread, and a flood ends it.
        if (++connection.dropped > limits_.mostDropped) {
            Close(connection, kClosedFlood, QStringLiteral("too many messages"));
        }
        return;
    }
    const ClientMessage message = ReadClientMessage(text.toUtf8(), decimalSeparator_);
    if (const auto* refused = std::get_if<RefusedMessage>(&message)) {
        return Refuse(connection, refused->refusal, refused->detail, refused->id);
    }
    if (const auto* join = std::get_if<JoinMessage>(&message)) return OnJoin(connection, *join);
    if (const auto* change = std::get_if<ChangeMessage>(&message)) {
        return OnChange(connection, change->control, change->id, [&](const std::string& by) {
            hooks_.change(change->control, ToQString(change->text), change->leave, by);
        });
    }
    if (const auto* step = std::get_if<StepMessage>(&message)) {
        return OnChange(connection, step->control, step->id,
                        [&](const std::string& by) { hooks_.step(step->control, step->up, by); });
    }
}

void ClassroomServer::OnJoin(Connection& connection, const JoinMessage& join) {
    if (connection.student != 0) return Refuse(connection, Refusal::AlreadyJoined);
    const ClassroomTime now = ClassroomClock::now();
    if (const auto wait = backoff_.WaitBefore(connection.address, now)) {
        const auto seconds =
            static_cast<int>(std::ceil(std::chrono::duration<double>(*wait).count()));
        Refuse(connection, Refusal::Wait, {}, {}, std::max(1, seconds));
        return Close(connection, kClosedTryLater, QStringLiteral("wait"));
    }
    if (!SameSecret(join.code, code_)) {
        backoff_.Failed(connection.address, now);
        Refuse(connection, Refusal::WrongCode);
        return Close(connection, kClosedWrongCode, QStringLiteral("wrong code"));
    }
    if (auto wrong = CheckStudentName(join.name)) {
        return Refuse(connection, Refusal::BadName, *wrong);
    }
    const Roster::JoinResult result = roster_.Join(join.name, join.role, join.token);
    switch (result.outcome) {
    case Roster::JoinOutcome::Full:
        Refuse(connection, Refusal::Full);
        return Close(connection, kClosedTryLater, QStringLiteral("full"));
    case Roster::JoinOutcome::NameTaken:
        return Refuse(connection, Refusal::NameTaken);
    case Roster::JoinOutcome::Joined:
    case Roster::JoinOutcome::Rejoined:
        break;
    }
    backoff_.Succeeded(connection.address);
    if (Connection* before = ConnectionOf(result.id)) {
        before->student = 0;
        Close(*before, kClosedReplaced, QStringLiteral("joined elsewhere"));
    }
    connection.student = result.id;
    connection.joinTimer->stop();
    FreePlace(std::exchange(connection.place, 0));
    changeLimits_.try_emplace(result.id, RateLimit(limits_.changesPerSecond, limits_.changeBurst));
    Send(connection, WelcomeMessage(*roster_.Find(result.id), roster_.frozen(),
                                    roster_.studentsChooseRoles(), texts_));
    if (!frame_.isEmpty() && Send(connection, frame_)) connection.frameSent = frameVersion_;
    // The newest picture of the student's sector follows with the next frames.
    sendTimer_.start();
    emit rosterChanged();
}

void ClassroomServer::OnChange(Connection& connection, ControlId control,
                               std::optional<std::int64_t> id,
                               const std::function<void(const std::string&)>& apply) {
    if (connection.student == 0) return Refuse(connection, Refusal::NotJoined, {}, id);
    switch (roster_.Check(connection.student, control)) {
    case Permission::Allowed:
        break;
    case Permission::Unknown:
        return Refuse(connection, Refusal::NotJoined, {}, id);
    case Permission::Watcher:
        emit rosterChanged();
        return Refuse(connection, Refusal::Watcher, {}, id);
    case Permission::OtherSector:
        emit rosterChanged();
        return Refuse(connection, Refusal::NotYourSector, {}, id);
    case Permission::Frozen:
        emit rosterChanged();
        return Refuse(connection, Refusal::Frozen, {}, id);
    }
    auto& limits = changeLimits_;
    const auto limit = limits.find(connection.student);
    if (limit == limits.end() || !limit->second.Take(ClassroomClock::now())) {
        return Refuse(connection, Refusal::TooFast, {}, id);
    }
    const StudentId student = connection.student;
    apply(roster_.Author(student));
    roster_.CountChange(student);
    // The handler may have run anything; the connection is looked up again before the answer.
    if (Connection* still = ConnectionOf(student)) {
        Send(*still, AppliedMessage(id, control, hooks_.text(control)));
    }
    emit rosterChanged();
}

void ClassroomServer::Refuse(Connection& connection, Refusal refusal, const std::string& detail,
                             std::optional<std::int64_t> id, std::optional<int> retryAfter) {
    Send(connection, RefusedMessageText(refusal, detail, id, retryAfter));
}

bool ClassroomServer::Send(Connection& connection, const QString& text) {
    if (connection.closed) return true;
    if (connection.socket->bytesToWrite() > limits_.mostUnsent) return false;
    connection.socket->sendTextMessage(text);
    return true;
}

void ClassroomServer::Close(Connection& connection, int code, const QString& reason) {
    if (connection.closed) return;
    connection.closed = true;
    connection.joinTimer->stop();
    connection.socket->close(static_cast<QWebSocketProtocol::CloseCode>(code), reason);
}

void ClassroomServer::Closed(QWebSocket* socket) {
    const auto found = std::find_if(connections_.begin(), connections_.end(),
                                    [socket](const auto& c) { return c->socket == socket; });
    if (found == connections_.end()) return;
    Connection& connection = **found;
    const StudentId student = connection.student;
    connection.student = 0;
    connection.closed = true;
    connection.joinTimer->stop();
    FreePlace(std::exchange(connection.place, 0));
    // Whoever called may still hold the connection: it goes once the call is over.
    QMetaObject::invokeMethod(
        this,
        [this, socket] {
            std::erase_if(connections_, [socket](const auto& c) { return c->socket == socket; });
            socket->deleteLater();
        },
        Qt::QueuedConnection);
    if (student != 0) {
        roster_.Disconnected(student);
        emit rosterChanged();
    }
}

ClassroomServer::Connection* ClassroomServer::ConnectionOf(StudentId id) {
    if (id == 0) return nullptr;
    for (const auto& connection : connections_) {
        if (connection->student == id) return connection.get();
    }
    return nullptr;
}

void ClassroomServer::ShowState(std::int64_t tick, const DashboardReading& reading) {
    tick_ = tick;
    reading_ = reading;
    dirty_ = true;
}

void ClassroomServer::ShowText(ControlId id, const QString& text) {
    texts_[Index(id)] = text.toStdString();
    dirty_ = true;
}

std::optional<Sector> ClassroomServer::TrendDue() {
    return trendSchedule_.Next(ClassroomClock::now(), roster_.SectorsFollowed());
}

void ClassroomServer::ShowTrend(Sector sector, std::int64_t tick, int width, int height,
                                const QByteArray& png) {
    trends_.Post(sector, TrendMessage(sector, tick, width, height, png));
    sendTimer_.start();
}

void ClassroomServer::BuildFrame() {
    if (!dirty_) return;
    const bool anyone = std::any_of(connections_.begin(), connections_.end(),
                                    [](const auto& c) { return c->student != 0; });
    if (!anyone) return;
    dirty_ = false;
    frame_ = StateMessage(tick_, reading_, texts_);
    ++frameVersion_;
    sendTimer_.start();
}

void ClassroomServer::SendFrames() {
    // A few connections each pass, so that a frame for sixty students never holds the window up
    // for long between two ticks. A connection due the state and its sector's trend picture gets
    // both in its turn.
    const ClassroomTime now = ClassroomClock::now();
    int sent = 0;
    std::size_t looked = 0;
    const std::size_t count = connections_.size();
    bool more = false;
    while (looked < count) {
        if (sendNext_ >= count) sendNext_ = 0;
        Connection& connection = *connections_[sendNext_];
        ++sendNext_;
        ++looked;
        const Student* student = roster_.Find(connection.student);
        if (student == nullptr) continue;
        const bool frameDue = connection.frameSent < frameVersion_;
        TrendPictures::Sent trendSent = connection.trendSent;
        const QString* trend = trends_.Take(student->role, trendSent);
        if (!frameDue && trend == nullptr) continue;
        if (sent == limits_.sendsPerPass) {
            more = true;
            --sendNext_;
            break;
        }
        ++sent;
        bool delivered = true;
        if (frameDue) {
            connection.frameSent = frameVersion_;
            delivered = Send(connection, frame_);
        }
        if (trend != nullptr) {
            connection.trendSent = trendSent;
            delivered = delivered && Send(connection, *trend);
        }
        if (delivered) {
            connection.stuckSince.reset();
            continue;
        }
        // The newest state wins: what could not be sent is dropped, the next one is tried.
        if (!connection.stuckSince) connection.stuckSince = now;
        if (now - *connection.stuckSince >= limits_.stuckLimit) connection.socket->abort();
        // abort() may have closed and removed connections: start over next pass.
        more = true;
        break;
    }
    if (!more) sendTimer_.stop();
}

void ClassroomServer::SetRole(StudentId id, Role role) {
    if (!roster_.SetRole(id, role)) return;
    if (Connection* connection = ConnectionOf(id)) {
        Send(*connection, YouMessage(*roster_.Find(id), roster_.frozen()));
        // The new sector's newest picture, if it has one, follows.
        sendTimer_.start();
    }
    emit rosterChanged();
}

void ClassroomServer::Remove(StudentId id) {
    Connection* connection = ConnectionOf(id);
    if (!roster_.Remove(id)) return;
    changeLimits_.erase(id);
    if (connection != nullptr) {
        connection->student = 0;
        Close(*connection, kClosedRemoved, QStringLiteral("removed by the teacher"));
    }
    emit rosterChanged();
}

void ClassroomServer::SetFrozen(bool frozen) {
    roster_.SetFrozen(frozen);
    for (const auto& connection : connections_) {
        if (const Student* student = roster_.Find(connection->student)) {
            Send(*connection, YouMessage(*student, frozen));
        }
    }
    emit rosterChanged();
}

void ClassroomServer::SetStudentsChooseRoles(bool choose) {
    roster_.SetStudentsChooseRoles(choose);
    emit rosterChanged();
}

} // namespace mirl
