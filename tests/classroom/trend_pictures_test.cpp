// Which trend picture each connection is due: its student's sector's newest, once; a watcher's
// none; another sector's never.
#include "mirl/classroom/trend_pictures.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace mirl {
namespace {

/// A step: a picture posted for a sector, or a connection of student `who` in `role` asking
/// what it is due (the message's text; nothing when it is due none).
struct Step {
    // Chooses which of the fields below count; the test loop reads the others for neither kind of
    // step.
    enum { Post, Take } act;
    Sector sector = Sector::Plant; ///< for Post
    const char* message = "";      ///< Post: the picture's message; Take: the one expected
    // Indexes the loop's three Sent records, so it must stay within 0 to 2.
    int who = 0;                   ///< for Take: the connection
    Role role = Role::Watcher;     ///< for Take
};

// The connection and role keep their defaults, which a Post step does not use.
Step Posted(Sector sector, const char* message) {
    return {Step::Post, sector, message};
}
// The sector is only a filler here: the loop hands Take the role, and the sector has to follow
// from that.
Step Due(int who, Role role, const char* expected) {
    return {Step::Take, Sector::Plant, expected, who, role};
}
// A null pointer rather than an empty text, so that "due nothing" cannot be mistaken for a picture
// with an empty message.
constexpr const char* kNone = nullptr;

struct Scenario {
    const char* what;
    std::vector<Step> steps;
};

// The order of steps within a scenario matters, since each Due depends on the posts and the takes
// before it. Messages name the sector and its picture, so "p2" is the second one for Plant.
const Scenario kScenarios[] = {
    {"nothing before the sector's first picture",
     {Due(0, Role::Plant, kNone), Posted(Sector::WageConsumer, "w1"), Due(0, Role::Plant, kNone)}},
    {"a student is sent the sector's picture once, then each new one once",
     {Posted(Sector::Plant, "p1"), Due(0, Role::Plant, "p1"), Due(0, Role::Plant, kNone),
      Posted(Sector::Plant, "p2"), Due(0, Role::Plant, "p2"), Due(0, Role::Plant, kNone)}},
    {"a watcher is sent no picture of any sector",
     {Posted(Sector::Plant, "p1"), Posted(Sector::WageConsumer, "w1"),
      Posted(Sector::CapitalConsumer, "c1"), Due(0, Role::Watcher, kNone)}},
    {"each sector's students get their own sector's picture only",
     {Posted(Sector::Plant, "p1"), Posted(Sector::WageConsumer, "w1"),
      Posted(Sector::CapitalConsumer, "c1"), Due(0, Role::Plant, "p1"),
      Due(1, Role::WageConsumer, "w1"), Due(2, Role::CapitalConsumer, "c1"),
      Posted(Sector::WageConsumer, "w2"), Due(0, Role::Plant, kNone),
      Due(1, Role::WageConsumer, "w2"), Due(2, Role::CapitalConsumer, kNone)}},
    {"pictures posted while one waited: the newest alone is sent",
     {Posted(Sector::Plant, "p1"), Posted(Sector::Plant, "p2"), Posted(Sector::Plant, "p3"),
      Due(0, Role::Plant, "p3"), Due(0, Role::Plant, kNone)}},
    {"two students of a sector are each sent the picture",
     {Posted(Sector::Plant, "p1"), Due(0, Role::Plant, "p1"), Due(1, Role::Plant, "p1"),
      Due(0, Role::Plant, kNone), Due(1, Role::Plant, kNone)}},
    {"a student given another role is sent the new sector's newest picture, and back again",
     {Posted(Sector::Plant, "p1"), Posted(Sector::CapitalConsumer, "c1"), Due(0, Role::Plant, "p1"),
      Due(0, Role::CapitalConsumer, "c1"), Due(0, Role::CapitalConsumer, kNone),
      Due(0, Role::Watcher, kNone), Due(0, Role::Plant, "p1")}},
};

TEST(TrendPicturesTest, EachConnectionIsDueWhatEachScenarioSays) {
    for (const Scenario& scenario : kScenarios) {
        // Pictures and records are new for each scenario, so nothing posted or taken in one
        // reaches the next.
        TrendPictures pictures;
        // What each connection has been sent is kept here, outside TrendPictures, and passed to
        // Take each time. That is how two students of one sector each get "p1" once.
        std::vector<TrendPictures::Sent> sent(3);
        for (std::size_t i = 0; i < scenario.steps.size(); ++i) {
            const Step& step = scenario.steps[i];
            if (step.act == Step::Post) {
                pictures.Post(step.sector, QString::fromLatin1(step.message));
                continue;
            }
            const QString* due = pictures.Take(step.role, sent[static_cast<std::size_t>(step.who)]);
            const std::string where = std::string(scenario.what) + ", step " + std::to_string(i);
            // Compares addresses, not texts: it holds only for the null of kNone.
            if (step.message == kNone) {
                EXPECT_EQ(due, nullptr) << where << ": " << (due ? due->toStdString() : "");
            } else {
                // Has to be fatal, because the next line dereferences the pointer.
                ASSERT_NE(due, nullptr) << where;
                EXPECT_EQ(due->toStdString(), step.message) << where;
            }
        }
    }
}

} // namespace
} // namespace mirl
