// The roster: joining, coming back with a token, names, roles and what each role may change.
#include "mirl/classroom/roster.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace mirl {
namespace {

/// Tokens "t1", "t2", ... in turn, so that a test knows each student's.
Roster::TokenSource CountingTokens() {
    // The counter lives in the closure, hence mutable, and each call of CountingTokens starts a
    // new one at 1. Every test's first student therefore gets "t1".
    return [n = 0]() mutable {
        std::string token = std::to_string(++n);
        token.insert(token.begin(), 't');
        return token;
    };
}

TEST(RosterTest, StudentsJoinUpToTheCapacity) {
    Roster roster(2, CountingTokens());
    const auto ana = roster.Join("Ana", Role::Plant, "");
    EXPECT_EQ(ana.outcome, Roster::JoinOutcome::Joined);
    EXPECT_EQ(roster.Join("Bo", Role::Watcher, "").outcome, Roster::JoinOutcome::Joined);
    EXPECT_EQ(roster.Join("Cy", Role::Watcher, "").outcome, Roster::JoinOutcome::Full);
    // Leaving only marks the student as absent. The entry stays, with its token and role, so that
    // the student can come back; Remove is what frees a place.
    roster.Disconnected(ana.id);
    EXPECT_EQ(roster.Join("Cy", Role::Watcher, "").outcome, Roster::JoinOutcome::Full)
        << "a student who left keeps the place";
    EXPECT_TRUE(roster.Remove(ana.id));
    EXPECT_EQ(roster.Join("Cy", Role::Watcher, "").outcome, Roster::JoinOutcome::Joined);
}

TEST(RosterTest, ATokenBringsTheStudentBackWithTheRole) {
    Roster roster(5, CountingTokens());
    const auto ana = roster.Join("Ana", Role::WageConsumer, "");
    // The test hands "t1" back below, so it stops here if the first student got another token.
    ASSERT_EQ(roster.Find(ana.id)->token, "t1");
    roster.Disconnected(ana.id);
    EXPECT_FALSE(roster.Find(ana.id)->connected);
    // The name and the role sent along are deliberately different: a known token decides, and both
    // are ignored.
    const auto back = roster.Join("Someone else", Role::Plant, "t1");
    EXPECT_EQ(back.outcome, Roster::JoinOutcome::Rejoined);
    EXPECT_EQ(back.id, ana.id);
    EXPECT_EQ(roster.Find(ana.id)->name, "Ana");
    EXPECT_EQ(roster.Find(ana.id)->role, Role::WageConsumer);
    EXPECT_TRUE(roster.Find(ana.id)->connected);
    // Only "t1" has been given out so far, so "t9" belongs to nobody. It is not an error, and the
    // name and role asked for then count as usual.
    EXPECT_EQ(roster.Join("Bo", Role::Plant, "t9").outcome, Roster::JoinOutcome::Joined)
        << "an unknown token joins as someone new";
    roster.Remove(ana.id);
    EXPECT_EQ(roster.Join("Ana", Role::Plant, "t1").outcome, Roster::JoinOutcome::Joined)
        << "a removed student's token is good no more";
    // Bo and the second Ana remain; the first was removed, and the failed token added no extra
    // entry.
    EXPECT_EQ(roster.students().size(), 2U);
}

TEST(RosterTest, ANameIsAnothersWhateverItsLetterCase) {
    Roster roster(5, CountingTokens());
    roster.Join("Zoé", Role::Watcher, "");
    // Ignoring case must work beyond ASCII, as É and é differ in their UTF-8 bytes. The next line
    // shows that the accent itself still tells two names apart.
    EXPECT_EQ(roster.Join("ZOÉ", Role::Watcher, "").outcome, Roster::JoinOutcome::NameTaken);
    EXPECT_EQ(roster.Join("Zoe", Role::Watcher, "").outcome, Roster::JoinOutcome::Joined);
}

TEST(RosterTest, TheTeacherMayKeepTheRolesToHimself) {
    Roster roster(5, CountingTokens());
    // Set before the join, because it changes what Join does with the role asked for: the student
    // gets in as a watcher, without a refusal.
    roster.SetStudentsChooseRoles(false);
    const auto ana = roster.Join("Ana", Role::Plant, "");
    EXPECT_EQ(roster.Find(ana.id)->role, Role::Watcher);
    // SetRole is the teacher's way and is not bound by the setting.
    EXPECT_TRUE(roster.SetRole(ana.id, Role::Plant));
    EXPECT_EQ(roster.Find(ana.id)->role, Role::Plant);
    // No student has this number, so nothing changes and the result is false.
    EXPECT_FALSE(roster.SetRole(999, Role::Plant));
}

// When several reasons apply, the rows fix which one is reported: a watcher is told so even when
// frozen, and a control of another sector is OtherSector even when frozen. Frozen appears only
// where the change would otherwise be allowed.
struct PermissionCase {
    Role role;
    ControlId control;
    bool frozen;
    Permission expected;
};

// The plant's controls run from Sw to SgainRm, the wage-income consumer's from SUw to SgainRw,
// the capital-income consumer's from SUk to SgainRk (the window's three groups).
const PermissionCase kPermissionCases[] = {
    {Role::Plant, ControlId::Sw, false, Permission::Allowed},
    {Role::Plant, ControlId::SgainRm, false, Permission::Allowed},
    {Role::Plant, ControlId::SUw, false, Permission::OtherSector},
    {Role::Plant, ControlId::SgainRk, false, Permission::OtherSector},
    {Role::WageConsumer, ControlId::SUw, false, Permission::Allowed},
    {Role::WageConsumer, ControlId::SgainRw, false, Permission::Allowed},
    {Role::WageConsumer, ControlId::SgainRm, false, Permission::OtherSector},
    {Role::WageConsumer, ControlId::SUk, false, Permission::OtherSector},
    {Role::CapitalConsumer, ControlId::SUk, false, Permission::Allowed},
    {Role::CapitalConsumer, ControlId::SgainRk, false, Permission::Allowed},
    {Role::CapitalConsumer, ControlId::SrefRw, false, Permission::OtherSector},
    {Role::Watcher, ControlId::Sw, false, Permission::Watcher},
    {Role::Watcher, ControlId::SUk, true, Permission::Watcher},
    {Role::Plant, ControlId::Sw, true, Permission::Frozen},
    {Role::Plant, ControlId::SUw, true, Permission::OtherSector},
};

TEST(RosterTest, EachRoleChangesItsOwnSectorOnly) {
    for (const PermissionCase& c : kPermissionCases) {
        // A new roster for each row, so the count of refusals starts at 0 and the single Check
        // below can raise it to 1 at most.
        Roster roster(5, CountingTokens());
        const auto student = roster.Join("Ana", c.role, "");
        roster.SetFrozen(c.frozen);
        const std::string what = std::string(NameOf(c.role).id) + " " +
                                 std::to_string(Index(c.control)) + (c.frozen ? " frozen" : "");
        // Check is more than a question: a refusal is also counted against the student, so asking
        // twice about one change would count it twice.
        EXPECT_EQ(roster.Check(student.id, c.control), c.expected) << what;
        EXPECT_EQ(roster.Find(student.id)->refused, c.expected == Permission::Allowed ? 0 : 1)
            << what;
    }
    Roster roster(5, CountingTokens());
    // Nobody has joined, so there is no student to count the refusal against and the answer is
    // Unknown.
    EXPECT_EQ(roster.Check(42, ControlId::Sw), Permission::Unknown);
}

TEST(RosterTest, TheAuthorIsTheNameAndTheRole) {
    Roster roster(5, CountingTokens());
    const auto ana = roster.Join("Ana", Role::Plant, "");
    const auto bo = roster.Join("Bo", Role::WageConsumer, "");
    EXPECT_EQ(roster.Author(ana.id), "Ana (plant)");
    EXPECT_EQ(roster.Author(bo.id), "Bo (wage-income consumer)");
    roster.SetRole(bo.id, Role::CapitalConsumer);
    // The text is built from the role held at the time of the call, so one fetched before SetRole
    // would be out of date.
    EXPECT_EQ(roster.Author(bo.id), "Bo (capital-income consumer)");
    roster.CountChange(ana.id);
    // Each call adds one, without looking at which control was changed.
    roster.CountChange(ana.id);
    EXPECT_EQ(roster.Find(ana.id)->changes, 2);
}

TEST(RosterTest, ASectorIsFollowedWhileAConnectedStudentHasItsRole) {
    using Followed = std::array<bool, 3>; // the plant, the wage-income and the capital-income
    Roster roster(5, CountingTokens());
    // The parentheses round Followed{...} are needed: the preprocessor does not treat braces as
    // grouping and would split the macro's arguments at the commas.
    EXPECT_EQ(roster.SectorsFollowed(), (Followed{false, false, false}));
    const auto ana = roster.Join("Ana", Role::WageConsumer, "");
    const auto bo = roster.Join("Bo", Role::Watcher, "");
    EXPECT_EQ(roster.SectorsFollowed(), (Followed{false, true, false})) << "a watcher follows none";
    roster.SetRole(bo.id, Role::CapitalConsumer);
    EXPECT_EQ(roster.SectorsFollowed(), (Followed{false, true, true}));
    // Ana keeps her entry and her role, but only connected students count, so her sector is free
    // again.
    roster.Disconnected(ana.id);
    EXPECT_EQ(roster.SectorsFollowed(), (Followed{false, false, true})) << "Ana has gone";
    // The token outweighs the role asked for here: she returns as the wage-income consumer, not as
    // a watcher.
    roster.Join("Ana", Role::Watcher, "t1");
    EXPECT_EQ(roster.SectorsFollowed(), (Followed{false, true, true})) << "back, with her role";
    // She was the only one in her sector, so the change clears its flag and sets the plant's.
    roster.SetRole(ana.id, Role::Plant);
    EXPECT_EQ(roster.SectorsFollowed(), (Followed{true, false, true}));
    // Bo is still connected; removing a student must clear the sector just as leaving does.
    roster.Remove(bo.id);
    EXPECT_EQ(roster.SectorsFollowed(), (Followed{true, false, false}));
}

struct NameCase {
    const char* what;
    std::string name;
    bool good;
};

// The limit counts characters, not bytes: forty accented letters take 80 bytes and pass, while
// forty-one plain ones fail. Characters that would not show, or would turn the direction of the
// text around them, are refused wherever they stand. The literal with the direction isolate is in
// two parts because a hex escape takes every hex digit that follows, and the A of Ana is one.
const NameCase kNameCases[] = {
    {"a plain name", "Ana", true},
    {"letters of any script", "Zo\xc3\xa9 \xe6\x9d\x8e", true},
    {"forty characters", std::string(40, 'a'), true},
    {"forty-one", std::string(41, 'a'), false},
    {"forty accented letters",
     [] {
         // Built in a loop because std::string's repeating constructor takes a single char, and
         // this letter is two bytes.
         std::string s;
         for (int i = 0; i < 40; ++i)
             s += "\xc3\xa9";
         return s;
     }(),
     true},
    {"empty", "", false},
    {"a blank at the end", "Ana ", false},
    {"a line break", "Ana\nBo", false},
    {"a tab", "Ana\tBo", false},
    {"DEL", "Ana\x7f", false},
    {"a C1 control", "Ana\xc2\x85", false},
    {"a right-to-left override", "Ana\xe2\x80\xae", false},
    {"a direction isolate",
     "\xe2\x81\xa6"
     "Ana",
     false},
    {"not UTF-8", "Ana\xff", false},
    {"a replacement character", "Ana\xef\xbf\xbd", false},
};

TEST(RosterTest, NamesAreWhatPeopleReadAsTheyAre) {
    for (const NameCase& c : kNameCases) {
        // CheckStudentName returns a value only when something is wrong with the name, hence the
        // negation.
        EXPECT_EQ(!CheckStudentName(c.name).has_value(), c.good) << c.what;
    }
}

} // namespace
} // namespace mirl
