/*
 * Splits a request head into lines, checks the request line, then keeps the few headers the server
 * decides by. The first malformed line ends the reading with nothing, so a caller never gets a
 * half-read head.
 */
#include "mirl/classroom/request_head.hpp"

#include <QList>

namespace mirl {

std::optional<RequestHead> ReadRequestHead(const QByteArray& head) {
    if (head.size() > kLongestRequestHead) return std::nullopt;
    const QList<QByteArray> lines = head.split('\n');
    if (lines.isEmpty()) return std::nullopt;
    // Splits at single blanks: a doubled blank makes a fourth, empty part, and the head is
    // refused.
    const QList<QByteArray> request = lines.front().trimmed().split(' ');
    if (request.size() != 3 || request[0].isEmpty() || request[1].isEmpty() ||
        !request[2].startsWith("HTTP/1.")) {
        return std::nullopt;
    }
    RequestHead result;
    result.method = request[0];
    result.target = request[1];
    int hosts = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        // Lines were split at the line feed alone, so the carriage return before it is still
        // there.
        const QByteArray line = lines[i].endsWith('\r') ? lines[i].chopped(1) : lines[i];
        if (line.isEmpty()) continue;
        const qsizetype colon = line.indexOf(':');
        // A header name has no blank in it or before its colon; a folded line is refused too.
        if (colon <= 0 || line.front() == ' ' || line.front() == '\t') return std::nullopt;
        const QByteArray name = line.left(colon).toLower();
        if (name.contains(' ') || name.contains('\t')) return std::nullopt;
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (name == "host") {
            ++hosts;
            result.host = value;
        } else if (name == "origin") {
            result.origin = value;
        } else if (name == "upgrade") {
            result.upgrade = true;
        }
    }
    // Two Host lines would leave open which one HostCheck should judge.
    if (hosts != 1) return std::nullopt;
    return result;
}

} // namespace mirl
