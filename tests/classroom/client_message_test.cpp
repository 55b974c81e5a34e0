// What a page may send: each kind with its fields, and everything else refused with its reason.
#include "mirl/classroom/client_message.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <variant>

namespace mirl {
namespace {

// Feeds JSON texts to ReadClientMessage and checks which alternative of the ClientMessage variant
// comes back: a join, a change, a step or a refusal. The second argument is the decimal separator
// a typed text may use. Refusals and changes are driven by tables, one row per case, and the
// remaining tests cover the size limit, joins, steps, the id kept in a refusal and the names of
// the refusals.
struct RefusedCase {
    // Printed when a check fails, since all rows run inside one test.
    const char* what;
    std::string json;
    Refusal refusal;
    // The field at fault, or "unknown field" and its name for a field the kind does not have. It
    // is empty when the refusal concerns the message as a whole, and the comparison is exact.
    std::string detail;
};

// A kind that is absent or not a string is Malformed with the detail "kind", while a string that
// names no kind is UnknownKind without detail. Types are strict: 123456 is no code, 300 no text
// and 1 no boolean. Ids must be whole and not negative, and 1e16 is refused because it lies beyond
// 2^53 = 9007199254740992, up to which a double holds every whole number exactly.
const RefusedCase kRefusedCases[] = {
    {"not JSON", "{kind: join}", Refusal::Malformed, ""},
    {"an array", R"(["join"])", Refusal::Malformed, ""},
    {"no kind", R"({"code": "123456"})", Refusal::Malformed, "kind"},
    {"a kind that is a number", R"({"kind": 3})", Refusal::Malformed, "kind"},
    {"an unknown kind", R"({"kind": "shutdown"})", Refusal::UnknownKind, ""},
    {"a kind in capitals", R"({"kind": "JOIN"})", Refusal::UnknownKind, ""},
    {"a join without a code", R"({"kind": "join", "name": "Ana"})", Refusal::BadField, "code"},
    {"a code of five digits", R"({"kind": "join", "code": "12345", "name": "Ana"})",
     Refusal::BadField, "code"},
    {"a code with a letter", R"({"kind": "join", "code": "12345a", "name": "Ana"})",
     Refusal::BadField, "code"},
    {"a code as a number", R"({"kind": "join", "code": 123456, "name": "Ana"})", Refusal::BadField,
     "code"},
    {"a code of 33 digits",
     R"({"kind": "join", "code": ")" + std::string(33, '1') + R"(", "name": "Ana"})",
     Refusal::BadField, "code"},
    {"a join without a name", R"({"kind": "join", "code": "123456"})", Refusal::BadField, "name"},
    {"a name of 257 bytes",
     R"({"kind": "join", "code": "123456", "name": ")" + std::string(257, 'a') + R"("})",
     Refusal::BadField, "name"},
    {"an unknown role", R"({"kind": "join", "code": "123456", "name": "Ana", "role": "teacher"})",
     Refusal::BadField, "role"},
    {"a token too short", R"({"kind": "join", "code": "123456", "name": "A", "token": "abc"})",
     Refusal::BadField, "token"},
    {"a token in capitals",
     R"({"kind": "join", "code": "123456", "name": "A", "token": ")" + std::string(32, 'A') +
         R"("})",
     Refusal::BadField, "token"},
    {"an extra field in a join", R"({"kind": "join", "code": "123456", "name": "A", "admin": 1})",
     Refusal::BadField, "unknown field admin"},
    {"a change of an unknown control", R"({"kind": "change", "control": "Rm", "text": "1"})",
     Refusal::BadField, "control"},
    {"a control name in the wrong case", R"({"kind": "change", "control": "srefvm", "text": "1"})",
     Refusal::BadField, "control"},
    {"a change without a text", R"({"kind": "change", "control": "Sw"})", Refusal::BadField,
     "text"},
    {"a text as a number", R"({"kind": "change", "control": "Sw", "text": 300})", Refusal::BadField,
     "text"},
    {"a letter no key types", R"({"kind": "change", "control": "Sw", "text": "3e2"})",
     Refusal::BadField, "text"},
    {"a line break", R"({"kind": "change", "control": "Sw", "text": "3\n"})", Refusal::BadField,
     "text"},
    {"a comma where the point is the separator",
     R"({"kind": "change", "control": "Sw", "text": "3,5"})", Refusal::BadField, "text"},
    {"a text longer than SrefRk takes",
     R"({"kind": "change", "control": "SrefRk", "text": ")" + std::string(2001, '1') + R"("})",
     Refusal::BadField, "text"},
    {"leave as a string", R"({"kind": "change", "control": "Sw", "text": "1", "leave": "yes"})",
     Refusal::BadField, "leave"},
    {"a negative id", R"({"kind": "change", "control": "Sw", "text": "1", "id": -1})",
     Refusal::BadField, "id"},
    {"a fractional id", R"({"kind": "change", "control": "Sw", "text": "1", "id": 1.5})",
     Refusal::BadField, "id"},
    {"an id beyond 2^53", R"({"kind": "step", "control": "Sw", "up": true, "id": 1e16})",
     Refusal::BadField, "id"},
    {"a step without up", R"({"kind": "step", "control": "Sw"})", Refusal::BadField, "up"},
    {"up as a number", R"({"kind": "step", "control": "Sw", "up": 1})", Refusal::BadField, "up"},
    {"an extra field in a step", R"({"kind": "step", "control": "Sw", "up": true, "by": "x"})",
     Refusal::BadField, "unknown field by"},
    {"4097 bytes", R"({"kind": "join", "name": ")" + std::string(4097 - 26, 'a') + R"("})",
     Refusal::TooLarge, ""},
};

TEST(ClientMessageTest, EverythingButTheKindsFieldsIsRefused) {
    for (const RefusedCase& c : kRefusedCases) {
        // The separator is the point here, which is why the row with "3,5" expects a refusal.
        const ClientMessage message = ReadClientMessage(QByteArray::fromStdString(c.json), ".");
        const auto* refused = std::get_if<RefusedMessage>(&message);
        // Must be an ASSERT, because the next lines dereference the pointer, which is null when
        // the message was accepted. It ends the whole test, so the rows after a failing one do not
        // run.
        ASSERT_NE(refused, nullptr) << c.what;
        EXPECT_EQ(refused->refusal, c.refusal) << c.what;
        EXPECT_EQ(refused->detail, c.detail) << c.what;
    }
}

TEST(ClientMessageTest, AMessageOfTheMostBytesIsRead) {
    const std::string head = R"({"kind": "join", "code": "123456", "name": ")";
    const std::string tail = R"("})";
    std::string json = head + std::string(40, 'a') + tail;
    // Pads with blanks just before the closing brace, where JSON allows white space, so the
    // message grows to the limit while the name stays at 40 characters. The unpadded text must be
    // shorter than the limit, or the unsigned subtraction would wrap round.
    json.insert(json.size() - 1, std::string(kLongestClientMessage - json.size(), ' '));
    ASSERT_EQ(json.size(), kLongestClientMessage);
    EXPECT_TRUE(std::holds_alternative<JoinMessage>(
        ReadClientMessage(QByteArray::fromStdString(json), ".")));
}

TEST(ClientMessageTest, AJoinIsReadWithItsNameTrimmed) {
    const ClientMessage message = ReadClientMessage(
        R"({"kind": "join", "code": "0012345", "name": "  Zo\u00e9  ", "role": "capital", "token": "0123456789abcdef0123456789abcdef"})",
        ".");
    const auto* join = std::get_if<JoinMessage>(&message);
    ASSERT_NE(join, nullptr);
    // The code stays text: read as a number, 0012345 would lose its leading zeros.
    EXPECT_EQ(join->code, "0012345");
    // The two blanks on either side are gone, and the escape has become the two UTF-8 bytes of one
    // letter.
    EXPECT_EQ(join->name, "Zo\xc3\xa9");
    EXPECT_EQ(join->role, Role::CapitalConsumer);
    // The accepted form of a token as the page sends it: 32 characters, with the letters in lower
    // case. The table of refusals holds one that is too short and one in capitals.
    EXPECT_EQ(join->token, "0123456789abcdef0123456789abcdef");

    const ClientMessage plain =
        ReadClientMessage(R"({"kind":"join","code":"123456","name":"A"})", ".");
    ASSERT_TRUE(std::holds_alternative<JoinMessage>(plain));
    EXPECT_EQ(std::get<JoinMessage>(plain).role, Role::Watcher) << "no role asked: a watcher";
}

struct ChangeCase {
    const char* what;
    const char* json;
    // The decimal separator passed for this row; the same "1,5" would be refused with a point
    // here.
    const char* separator;
    ControlId control;
    std::string text;
    // Expected false when the JSON has no leave field.
    bool leave;
    // No value when the message carried no id, which differs from an id of 0.
    std::optional<std::int64_t> id;
};

// A text is judged by its characters, not as a finished number, because it is what stands in the
// field while someone types: the empty text and "-+1.5" both pass. The id 9007199254740991 is 2^53
// - 1 and must come through without rounding.
const ChangeCase kChangeCases[] = {
    {"a number", R"({"kind":"change","control":"SrefVm","text":"900"})", ".", ControlId::SrefVm,
     "900", false, std::nullopt},
    {"an empty text, left, with an id",
     R"({"kind":"change","control":"Sw","text":"","leave":true,"id":7})", ".", ControlId::Sw, "",
     true, 7},
    {"signs and the point, as typing takes them",
     R"({"kind":"change","control":"SUk","text":"-+1.5","id":9007199254740991})", ".",
     ControlId::SUk, "-+1.5", false, 9007199254740991},
    {"the comma where it is the separator", R"({"kind":"change","control":"SUk","text":"1,5"})",
     ",", ControlId::SUk, "1,5", false, std::nullopt},
    {"the longest text SrefRk takes",
     R"({"kind":"change","control":"SrefRk","text":"12345678901234567890"})", ".",
     ControlId::SrefRk, "12345678901234567890", false, std::nullopt},
};

TEST(ClientMessageTest, ChangesAreReadAsTyped) {
    for (const ChangeCase& c : kChangeCases) {
        const ClientMessage message = ReadClientMessage(c.json, c.separator);
        const auto* change = std::get_if<ChangeMessage>(&message);
        ASSERT_NE(change, nullptr) << c.what;
        EXPECT_EQ(change->control, c.control) << c.what;
        // Compared as strings, so the text must arrive unchanged, with no sign dropped and no
        // comma turned into a point.
        EXPECT_EQ(change->text, c.text) << c.what;
        EXPECT_EQ(change->leave, c.leave) << c.what;
        // Compares two optionals, so a missing id matches only a missing id.
        EXPECT_EQ(change->id, c.id) << c.what;
    }
}

TEST(ClientMessageTest, AStepIsReadWithItsDirection) {
    const ClientMessage message =
        ReadClientMessage(R"({"kind":"step","control":"SGainVk","up":false,"id":3})", ".");
    const auto* step = std::get_if<StepMessage>(&message);
    ASSERT_NE(step, nullptr);
    EXPECT_EQ(step->control, ControlId::SGainVk);
    // A false must be told apart from an absent field, since a step without up is refused.
    EXPECT_FALSE(step->up);
    EXPECT_EQ(step->id, 3);
}

TEST(ClientMessageTest, ARefusedChangeKeepsItsIdForTheAnswer) {
    const ClientMessage message =
        ReadClientMessage(R"({"kind":"change","control":"Nope","text":"1","id":42})", ".");
    ASSERT_TRUE(std::holds_alternative<RefusedMessage>(message));
    // The control is unknown, yet the id is still read, so the page can match the refusal to its
    // change number 42.
    EXPECT_EQ(std::get<RefusedMessage>(message).id, 42);
}

TEST(ClientMessageTest, EveryRefusalHasItsOwnName) {
    std::set<std::string_view> names;
    // Counts from 0 through TooFast, so the values must run without gaps, and one added after
    // TooFast would go untested unless this bound moves with it.
    for (int i = 0; i <= static_cast<int>(Refusal::TooFast); ++i) {
        const RefusalName& name = NameOf(static_cast<Refusal>(i));
        // Each entry must carry the value it was looked up by, which catches a table whose order
        // has drifted from the enum.
        EXPECT_EQ(static_cast<int>(name.refusal), i);
        // insert reports false in second when the name is already in the set, so two refusals
        // sharing a name fail here.
        EXPECT_TRUE(names.insert(name.id).second) << name.id;
    }
}

} // namespace
} // namespace mirl
