#pragma once

#include <QByteArray>
#include <QSet>

#include <optional>

namespace mirl {

/// The most bytes of a request's head (its request line and header lines) the server reads.
inline constexpr qsizetype kLongestRequestHead = 8192;

/// What the server needs of a request's head before it decides who answers it.
struct RequestHead {
    QByteArray method;
    QByteArray target;    ///< the path and query as sent
    QByteArray host;      ///< the Host header's value, trimmed
    QByteArray origin;    ///< the Origin header's value; empty when none
    bool upgrade = false; ///< an Upgrade header is there (a WebSocket handshake, or worse)
};

/// Reads a request head, the bytes before its blank line: "METHOD TARGET HTTP/1.x", then
/// "Name: value" lines. Nothing for anything else, and for a head with no Host or with two.
std::optional<RequestHead> ReadRequestHead(const QByteArray& head);

/// Who may be asked for: the Host values that name this server ("127.0.0.1:8765",
/// "[::1]:8765", "localhost:8765"), and the one origin each allows ("http://" + host). A name
/// other than localhost is refused, so that a page from elsewhere cannot reach the server by
/// having its own name lead to this machine's address.
class HostCheck {
public:
    void Allow(const QByteArray& host) { hosts_.insert(host.toLower()); }

    bool HostAllowed(const QByteArray& host) const { return hosts_.contains(host.toLower()); }
    /// True when the origin is the page's own: http:// and the request's Host.
    static bool SameOrigin(const QByteArray& origin, const QByteArray& host) {
        return origin.toLower() == "http://" + host.toLower();
    }

private:
    QSet<QByteArray> hosts_;
};

} // namespace mirl
