// libFuzzer harness for what the classroom reads from the network before anything else: a
// WebSocket message from a page (client_message.hpp) and an HTTP request's head (request_head.hpp).
// The first byte picks which, and for a message the teacher's decimal separator ("." or ",").
//
// Whatever comes in, what is let through keeps the rules the server relies on: a message longer
// than its bound is refused unread; a join's code is 6 to 32 digits, its token empty or of the
// token's form, its name at most 256 UTF-16 units; a change's text holds only what typing puts into
// a control (digits, the signs, the separator), no longer than the control takes; an id is a whole
// number a page's JavaScript holds exactly. A head that is read is within its bound, has a
// method and a target without blanks, and names its host once.
#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <variant>

#include "mirl/classroom/client_message.hpp"
#include "mirl/classroom/request_head.hpp"
#include "mirl/classroom/secret.hpp"
#include "mirl/model/parameter_table.hpp"

namespace mirl {
namespace {

[[noreturn]] void Broken(const char* what, std::size_t size) {
    std::fprintf(stderr, "classroom input property broken: %s (input of %zu bytes)\n", what, size);
    std::abort();
}

bool TypedOnly(const std::string& text, std::string_view separator) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if ((c >= '0' && c <= '9') || c == '+' || c == '-') continue;
        if (std::string_view(text).substr(i).starts_with(separator)) {
            i += separator.size() - 1;
            continue;
        }
        return false;
    }
    return true;
}

void CheckId(const std::optional<std::int64_t>& id, std::size_t size) {
    if (id && (*id < 0 || *id > (std::int64_t{1} << 53) - 1)) Broken("an id out of range", size);
}

void CheckMessage(const QByteArray& bytes, std::string_view separator) {
    const std::size_t size = static_cast<std::size_t>(bytes.size());
    const ClientMessage message = ReadClientMessage(bytes, separator);
    if (size > kLongestClientMessage) {
        const auto* refused = std::get_if<RefusedMessage>(&message);
        if (refused == nullptr || refused->refusal != Refusal::TooLarge) {
            Broken("a message over its bound read", size);
        }
        return;
    }
    if (const auto* join = std::get_if<JoinMessage>(&message)) {
        if (!IsJoinCode(join->code)) Broken("a join code of another form", size);
        if (!join->token.empty() && !IsSessionToken(join->token)) Broken("a bad token", size);
        if (QString::fromStdString(join->name).size() > 256) Broken("a long name", size);
    } else if (const auto* change = std::get_if<ChangeMessage>(&message)) {
        if (!TypedOnly(change->text, separator)) Broken("an untyped character let in", size);
        const int most =
            ControlOf(change->control).maxLength > 0 ? ControlOf(change->control).maxLength : 32767;
        if (QString::fromStdString(change->text).size() > most) Broken("a text too long", size);
        CheckId(change->id, size);
    } else if (const auto* step = std::get_if<StepMessage>(&message)) {
        CheckId(step->id, size);
    } else {
        CheckId(std::get<RefusedMessage>(message).id, size);
    }
}

void CheckHead(const QByteArray& bytes) {
    const std::size_t size = static_cast<std::size_t>(bytes.size());
    const std::optional<RequestHead> head = ReadRequestHead(bytes);
    if (!head) return;
    if (bytes.size() > kLongestRequestHead) Broken("a head over its bound read", size);
    if (head->method.isEmpty() || head->method.contains(' ')) Broken("a bad method", size);
    if (head->target.isEmpty() || head->target.contains(' ')) Broken("a bad target", size);
    if (!bytes.toLower().contains("\nhost:")) Broken("a head without a Host line read", size);
}

} // namespace
} // namespace mirl

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const QByteArray rest(reinterpret_cast<const char*>(data + 1),
                          static_cast<qsizetype>(size - 1));
    switch (data[0] % 3) {
    case 0:
        mirl::CheckMessage(rest, ".");
        break;
    case 1:
        mirl::CheckMessage(rest, ",");
        break;
    default:
        mirl::CheckHead(rest);
        break;
    }
    return 0;
}
