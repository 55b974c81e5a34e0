/*
 * Turns the bytes of one message into a typed join, change or step, or into a refusal naming the
 * first check that failed. ReadClientMessage checks size, JSON and kind, in that order, then hands
 * the object to the reader of that kind. Those readers fetch typed fields through Reader, and
 * changes and steps share ReadTarget for their control and id. Whether the sender may do what the
 * message asks is not decided here.
 */
#include "mirl/classroom/client_message.hpp"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>
#include <QStringList>

#include <array>
#include <cmath>
#include <initializer_list>

#include "mirl/classroom/secret.hpp"
#include "mirl/model/parameter_table.hpp"

namespace mirl {

namespace {

// clang-format off
constexpr std::array<RefusalName, 15> kRefusalNames{{
    {Refusal::TooLarge,      "too-large",       "the message is too long"},
    {Refusal::Malformed,     "malformed",       "the message is no JSON object with a kind"},
    {Refusal::UnknownKind,   "unknown-kind",    "the message is of no kind the program knows"},
    {Refusal::BadField,      "bad-field",       "a field of the message is missing, unknown or wrong"},
    {Refusal::NotJoined,     "not-joined",      "join first"},
    {Refusal::AlreadyJoined, "already-joined",  "this connection has joined already"},
    {Refusal::WrongCode,     "wrong-code",      "the join code is wrong"},
    {Refusal::Wait,          "wait",            "too many wrong codes: wait before trying again"},
    {Refusal::Full,          "full",            "the class is full"},
    {Refusal::NameTaken,     "name-taken",      "another student has this name"},
    {Refusal::BadName,       "bad-name",        "the name cannot be used"},
    {Refusal::Watcher,       "watcher",         "a watcher changes no control"},
    {Refusal::NotYourSector, "not-your-sector", "this control belongs to another sector"},
    {Refusal::Frozen,        "frozen",          "the teacher has frozen the controls"},
    {Refusal::TooFast,       "too-fast",        "too many changes: slow down"},
}};
// clang-format on

/// The longest name a join may carry, in bytes; the roster's own bound is in characters.
constexpr qsizetype kLongestNameBytes = 256;
/// Ids are whole numbers a page's JavaScript holds exactly.
constexpr double kLargestId = 9007199254740991.0;

/// The characters typing puts into a control: digits, the signs and the decimal separator.
bool TypedText(const QString& text, const QString& separator) {
    // Checks characters, not the form of a number: with "," as separator "1,5" and even "-+,"
    // pass, while "1.5" fails. Empty text passes too.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if ((c >= u'0' && c <= u'9') || c == u'+' || c == u'-') continue;
        // An empty separator would match at every position and set i back by one, so the loop
        // would never end.
        if (!separator.isEmpty() && text.mid(i, separator.size()) == separator) {
            // The separator may be longer than one character; the loop's own increment takes the
            // last step over it.
            i += separator.size() - 1;
            continue;
        }
        return false;
    }
    return true;
}

// Typed access to the fields of one message. It keeps a reference, so the object must outlive it.
// String, Bool and Control give nullopt for a missing field as well as for one of the wrong type,
// so callers ask Has first where a field is optional.
class Reader {
public:
    explicit Reader(const QJsonObject& object) : object_(object) {}

    /// Refuses a field the kind does not have.
    std::optional<RefusedMessage> OnlyFields(std::initializer_list<const char*> fields) const {
        for (const QString& key : object_.keys()) {
            bool known = false;
            for (const char* field : fields)
                known = known || key == QLatin1String(field);
            // The key is the sender's own text, so at most 40 bytes of it go into the detail.
            if (!known) return Bad("unknown field " + key.toStdString().substr(0, 40));
        }
        return std::nullopt;
    }

    std::optional<QString> String(const char* field) const {
        const QJsonValue value = object_.value(QLatin1String(field));
        if (!value.isString()) return std::nullopt;
        return value.toString();
    }

    bool Has(const char* field) const { return object_.contains(QLatin1String(field)); }

    // Converts nothing: 1 or "true" counts as wrong, not as true.
    std::optional<bool> Bool(const char* field) const {
        const QJsonValue value = object_.value(QLatin1String(field));
        if (!value.isBool()) return std::nullopt;
        return value.toBool();
    }

    /// The optional id: a whole number from 0 to 2^53 - 1. Sets `bad` when it is there and
    /// wrong.
    std::optional<std::int64_t> Id(bool& bad) const {
        if (!Has("id")) return std::nullopt;
        const QJsonValue value = object_.value(QLatin1String("id"));
        const double number = value.toDouble(-1);
        // A value that is no number, null included, is refused by isDouble. Of the numbers, 7 and
        // 7.0 pass, -1 and 9007199254740992 fail the range and 7.5 fails the floor comparison. The
        // range is checked before the cast below, which is undefined for a double that does not
        // fit.
        if (!value.isDouble() || !(number >= 0 && number <= kLargestId) ||
            std::floor(number) != number) {
            bad = true;
            return std::nullopt;
        }
        return static_cast<std::int64_t>(number);
    }

    // A name FindControl does not know gives the same nullopt as a missing field, so both end as a
    // refusal about "control".
    std::optional<ControlId> Control() const {
        const std::optional<QString> name = String("control");
        if (!name) return std::nullopt;
        return FindControl(name->toStdString());
    }

    static RefusedMessage Bad(std::string detail, std::optional<std::int64_t> id = {}) {
        return {Refusal::BadField, std::move(detail), id};
    }

private:
    const QJsonObject& object_;
};

// Code and name are required. Role and token may be absent, which leaves the defaults of
// JoinMessage, but once present they must be good: a wrong role is refused, not turned into a
// watcher.
ClientMessage ReadJoin(const Reader& reader) {
    if (auto refused = reader.OnlyFields({"kind", "code", "name", "role", "token"})) {
        return *refused;
    }
    JoinMessage join;
    const std::optional<QString> code = reader.String("code");
    if (!code || !IsJoinCode(code->toStdString())) return Reader::Bad("code");
    join.code = code->toStdString();
    const std::optional<QString> name = reader.String("name");
    // The length is taken before trimming, so surrounding spaces count towards it.
    if (!name || name->size() > kLongestNameBytes) return Reader::Bad("name");
    join.name = name->trimmed().toStdString();
    if (reader.Has("role")) {
        const std::optional<QString> role = reader.String("role");
        // A role that is no string and a role with an unknown name both end as an empty value
        // here, so one check refuses both.
        const std::optional<Role> named =
            role ? RoleNamed(role->toStdString()) : std::optional<Role>();
        if (!named) return Reader::Bad("role");
        join.role = *named;
    }
    if (reader.Has("token")) {
        const std::optional<QString> token = reader.String("token");
        if (!token || !IsSessionToken(token->toStdString())) return Reader::Bad("token");
        join.token = token->toStdString();
    }
    return join;
}

/// What a change and a step start with: their control, and the id the answer carries back.
struct Target {
    ControlId control;
    std::optional<std::int64_t> id;
};

/// The target of a change or a step, whose fields are `fields` and no other.
std::variant<Target, RefusedMessage> ReadTarget(const Reader& reader,
                                                std::initializer_list<const char*> fields) {
    // The id is read before anything else so that each later refusal can carry it and the page can
    // match the answer to its message. A bad id is refused without one.
    bool badId = false;
    const std::optional<std::int64_t> id = reader.Id(badId);
    if (badId) return Reader::Bad("id");
    if (auto refused = reader.OnlyFields(fields)) {
        refused->id = id;
        return *refused;
    }
    const std::optional<ControlId> control = reader.Control();
    if (!control) return Reader::Bad("control", id);
    return Target{*control, id};
}

ClientMessage ReadChange(const Reader& reader, const QString& separator) {
    const auto target = ReadTarget(reader, {"kind", "control", "text", "leave", "id"});
    // Past this return the variant holds a Target, so the std::get calls below cannot throw.
    if (const auto* refused = std::get_if<RefusedMessage>(&target)) return *refused;
    ChangeMessage change;
    change.control = std::get<Target>(target).control;
    change.id = std::get<Target>(target).id;
    const std::optional<QString> text = reader.String("text");
    // A line edit takes 32767 characters unless the control sets fewer.
    const int maxLength =
        ControlOf(change.control).maxLength > 0 ? ControlOf(change.control).maxLength : 32767;
    // The test for a missing text must come first, as the other two dereference it. An empty text
    // is accepted, so a change can clear a control.
    if (!text || text->size() > maxLength || !TypedText(*text, separator)) {
        return Reader::Bad("text", change.id);
    }
    change.text = text->toStdString();
    // Without the field, leave stays false and the control counts as still being edited.
    if (reader.Has("leave")) {
        const std::optional<bool> leave = reader.Bool("leave");
        if (!leave) return Reader::Bad("leave", change.id);
        change.leave = *leave;
    }
    return change;
}

ClientMessage ReadStep(const Reader& reader) {
    const auto target = ReadTarget(reader, {"kind", "control", "up", "id"});
    if (const auto* refused = std::get_if<RefusedMessage>(&target)) return *refused;
    StepMessage step;
    step.control = std::get<Target>(target).control;
    step.id = std::get<Target>(target).id;
    const std::optional<bool> up = reader.Bool("up");
    // Unlike "leave" in a change, the direction has no fallback: a step without it is refused, and
    // the default in StepMessage is never used here.
    if (!up) return Reader::Bad("up", step.id);
    step.up = *up;
    return step;
}

} // namespace

// Uses the enumerator's value as the row number, so kRefusalNames must list the refusals in the
// order of the enum: Refusal::Wait is 7 and finds the eighth row, "wait". A new refusal needs its
// row at the same position, or names shift or the index runs past the end.
const RefusalName& NameOf(Refusal refusal) {
    return kRefusalNames[static_cast<std::size_t>(refusal)];
}

ClientMessage ReadClientMessage(const QByteArray& bytes, std::string_view decimalSeparator) {
    // Tested before parsing, so an oversized message costs no JSON work: 4096 bytes pass, 4097 do
    // not.
    if (static_cast<std::size_t>(bytes.size()) > kLongestClientMessage) {
        return RefusedMessage{Refusal::TooLarge, {}, {}};
    }
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    // Valid JSON need not be an object: "[1]" parses without error and is still malformed.
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        return RefusedMessage{Refusal::Malformed, {}, {}};
    }
    const QJsonObject object = document.object();
    const QJsonValue kind = object.value(QLatin1String("kind"));
    // Without a kind there is no field list to check against, so this is malformed and not a bad
    // field.
    if (!kind.isString()) return RefusedMessage{Refusal::Malformed, "kind", {}};
    // Refers to the local object above, which lives until the kind's reader has returned its own
    // copies.
    const Reader reader(object);
    const QString name = kind.toString();
    if (name == QLatin1String("join")) return ReadJoin(reader);
    if (name == QLatin1String("change")) {
        // The size is passed along because a string_view need not end in a null character.
        return ReadChange(reader,
                          QString::fromUtf8(decimalSeparator.data(),
                                            static_cast<qsizetype>(decimalSeparator.size())));
    }
    if (name == QLatin1String("step")) return ReadStep(reader);
    return RefusedMessage{Refusal::UnknownKind, {}, {}};
}

} // namespace mirl
