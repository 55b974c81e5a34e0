#pragma once

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "mirl/classroom/role.hpp"
#include "mirl/model/control_id.hpp"

namespace mirl {

/// The most bytes in one message from a page; a longer one is refused unread.
inline constexpr std::size_t kLongestClientMessage = 4096;

/// Why a message, a join or a change is refused: the reason's name in messages and in the
/// protocol's documentation, and a sentence for people.
enum class Refusal : unsigned char {
    TooLarge,
    Malformed,
    UnknownKind,
    BadField,
    NotJoined,
    AlreadyJoined,
    WrongCode,
    Wait,
    Full,
    NameTaken,
    BadName,
    Watcher,
    NotYourSector,
    Frozen,
    TooFast,
};

struct RefusalName {
    Refusal refusal;
    std::string_view id;
    std::string_view text;
};

/// The name and sentence of a refusal.
const RefusalName& NameOf(Refusal refusal);

/// {"kind": "join", "code": "123456", "name": "Ana", "role": "plant", "token": "..."}
struct JoinMessage {
    std::string code;
    std::string name;          ///< trimmed; checked by the roster
    Role role = Role::Watcher; ///< the role asked for; a watcher when none is named
    std::string token;         ///< a session token given before; empty: none
};

/// {"kind": "change", "control": "SrefVm", "text": "900", "leave": true, "id": 7}
struct ChangeMessage {
    ControlId control = ControlId::Sw;
    std::string text;
    bool leave = false;             ///< the student has left the control: the leave rule follows
    std::optional<std::int64_t> id; ///< the page's number for the change, echoed in the answer
};

/// {"kind": "step", "control": "SrefVm", "up": true, "id": 8}
struct StepMessage {
    ControlId control = ControlId::Sw;
    bool up = true;
    std::optional<std::int64_t> id;
};

/// A message refused, with what was wrong in it.
struct RefusedMessage {
    Refusal refusal;
    std::string detail;             ///< which field, for the page's author
    std::optional<std::int64_t> id; ///< the message's id, when it had a good one
};

using ClientMessage = std::variant<JoinMessage, ChangeMessage, StepMessage, RefusedMessage>;

/// Reads one message from a page, trusting nothing in it: at most kLongestClientMessage bytes of
/// JSON, an object with a known kind, the kind's fields and no other, each of its type; a
/// control by its name; a control's text no longer than the control takes and of the characters
/// typing puts into it (digits, the signs, `decimalSeparator`); a join code of digits, a token of
/// the token's form, a name of at most a few hundred bytes (the roster checks it further).
ClientMessage ReadClientMessage(const QByteArray& bytes, std::string_view decimalSeparator);

} // namespace mirl
