// The places of connections that are not a joined student's: each address's share, and room made
// for a newcomer by dropping the oldest connection of the busiest address.
#include "mirl/classroom/connection_admission.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace mirl {
namespace {

// Plays scripted sequences of connections against ConnectionAdmission. Arrive gives a connection a
// place while it waits for its request head, Advance moves that place on to the wait for a page or
// a join, and Leave gives it up. Each verdict says whether the connection was admitted and which
// other one, if any, was dropped to make room. A scenario checks every verdict as it goes and the
// places still held at the end, and a last test floods one address under the default limits.
enum class Act { Arrive, Page, Join, Leave };

struct Step {
    Act act;
    // Chosen by the script and reused by later steps to mean the same connection.
    ConnectionAdmission::Id id;
    const char* address = ""; ///< for Arrive
    bool admitted = true;     ///< for Arrive, Page, Join
    // The connection that must lose its place in this step. Leaving it out states that none may be
    // dropped.
    std::optional<ConnectionAdmission::Id> dropped = std::nullopt;
};

struct Scenario {
    const char* what;
    AdmissionLimits limits;
    std::vector<Step> steps;
    /// After the steps: the places of each kind, and those of address "a".
    struct {
        // heldByA adds up the three kinds: a connection waiting for its head, two for pages and
        // one for a join make 4.
        std::size_t heads, pages, joins, heldByA;
    } after;
};

// Gives the five numbers names at the point where their order matters: all are of the same type,
// so two swapped ones would still compile.
constexpr AdmissionLimits Limits(std::size_t heads, std::size_t pages, std::size_t joins,
                                 std::size_t headsPerAddress, std::size_t placesPerAddress) {
    return {heads, pages, joins, headsPerAddress, placesPerAddress};
}

// Two rules work differently. An address at its own share is refused outright, even with plenty of
// places free: with 3 heads per address, the 4th from "a" fails though 64 exist. When the total of
// a kind is used up, the newcomer gets in and another goes. With 4 heads held as a, b, a, a, the
// arrival of 5 from "c" drops 1, the oldest of the three from "a". Moving on frees a head but not
// the address's place, so both shares need checking.
const Scenario kScenarios[] = {
    {"an address has its share of heads, another address its own",
     Limits(64, 128, 32, 3, 16),
     {{Act::Arrive, 1, "a"},
      {Act::Arrive, 2, "a"},
      {Act::Arrive, 3, "a"},
      {Act::Arrive, 4, "a", false},
      {Act::Arrive, 5, "b"},
      {Act::Leave, 1},
      {Act::Arrive, 6, "a"}},
     {4, 0, 0, 3}},
    {"an address has its share of places, whatever they wait for",
     Limits(64, 128, 32, 2, 4),
     {{Act::Arrive, 1, "a"},
      {Act::Arrive, 2, "a"},
      {Act::Page, 1},
      {Act::Join, 2},
      {Act::Arrive, 3, "a"},
      {Act::Arrive, 4, "a"},
      {Act::Arrive, 5, "a", false},
      {Act::Page, 3},
      {Act::Arrive, 6, "a", false},
      {Act::Arrive, 7, "b"}},
     {2, 2, 1, 4}},
    {"all heads taken: the oldest of the busiest address is dropped for a newcomer",
     Limits(4, 128, 32, 3, 16),
     {{Act::Arrive, 1, "a"},
      {Act::Arrive, 2, "b"},
      {Act::Arrive, 3, "a"},
      {Act::Arrive, 4, "a"},
      {Act::Arrive, 5, "c", true, 1},
      {Act::Arrive, 6, "c", true, 3},
      // c holds two now, a and b one each.
      {Act::Arrive, 7, "b", true, 5},
      {Act::Arrive, 8, "c", true, 2}},
     {4, 0, 0, 1}},
    {"the busiest address may be the newcomer's own",
     Limits(3, 128, 32, 3, 16),
     {{Act::Arrive, 1, "b"},
      {Act::Arrive, 2, "a"},
      {Act::Arrive, 3, "a"},
      {Act::Arrive, 4, "a", true, 2}},
     {3, 0, 0, 2}},
    {"all pages taken: the oldest page of the address with most pages is dropped",
     Limits(64, 2, 32, 8, 16),
     {{Act::Arrive, 1, "a"},
      {Act::Arrive, 2, "b"},
      {Act::Arrive, 3, "a"},
      {Act::Arrive, 4, "b"},
      {Act::Page, 2},
      {Act::Page, 3},
      // Tied at one page each: the older connection of the two goes.
      {Act::Page, 1, "", true, 2},
      // a holds both pages now: its older one goes.
      {Act::Page, 4, "", true, 1}},
     {0, 2, 0, 1}},
    {"all joins taken: likewise, and a connection is never dropped for itself",
     Limits(64, 128, 1, 8, 16),
     {{Act::Arrive, 1, "a"},
      {Act::Arrive, 2, "a"},
      {Act::Join, 1},
      {Act::Join, 2, "", true, 1},
      {Act::Join, 2, "", true}},
     {0, 0, 1, 1}},
    {"a dropped connection holds no place and gets none",
     Limits(1, 128, 32, 8, 16),
     {{Act::Arrive, 1, "a"},
      {Act::Arrive, 2, "b", true, 1},
      {Act::Page, 1, "", false},
      {Act::Join, 1, "", false},
      {Act::Leave, 1},
      {Act::Page, 2}},
     {0, 1, 0, 0}},
    {"joined students hold no place: a class behind one address joins whole",
     Limits(64, 128, 32, 2, 2),
     {{Act::Arrive, 1, "a"},
      {Act::Join, 1},
      {Act::Leave, 1},
      {Act::Arrive, 2, "a"},
      {Act::Join, 2},
      {Act::Leave, 2},
      {Act::Arrive, 3, "a"},
      {Act::Arrive, 4, "a"},
      {Act::Join, 3},
      {Act::Join, 4},
      {Act::Leave, 3},
      {Act::Leave, 4},
      {Act::Leave, 4},
      {Act::Arrive, 5, "a"}},
     {1, 0, 0, 1}},
    {"a number comes once",
     Limits(64, 128, 32, 8, 16),
     {{Act::Arrive, 1, "a"}, {Act::Arrive, 1, "b", false}},
     {1, 0, 0, 1}},
};

TEST(ConnectionAdmissionTest, PlacesAsEachScenarioTakesThem) {
    for (const Scenario& scenario : kScenarios) {
        // A fresh object for each scenario, so the numbers can start at 1 again and no place
        // carries over.
        ConnectionAdmission admission(scenario.limits);
        for (std::size_t i = 0; i < scenario.steps.size(); ++i) {
            const Step& step = scenario.steps[i];
            // Steps are counted from 0 in the failure messages.
            const std::string where = std::string(scenario.what) + ", step " + std::to_string(i);
            ConnectionAdmission::Verdict verdict;
            switch (step.act) {
            case Act::Arrive:
                verdict = admission.Arrive(step.id, step.address);
                break;
            case Act::Page:
                // No address is passed: the object has to remember the one given at Arrive.
                verdict = admission.Advance(step.id, Waiting::Page);
                break;
            case Act::Join:
                verdict = admission.Advance(step.id, Waiting::Join);
                break;
            case Act::Leave:
                admission.Leave(step.id);
                // Goes on to the next step, past the checks below, because Leave returns no
                // verdict. This is also how a second Leave of the same number, or one for a
                // dropped connection, is shown to be harmless only through the counts that follow.
                continue;
            }
            EXPECT_EQ(verdict.admitted, step.admitted) << where;
            // Also fails when a connection is dropped that the step did not name.
            EXPECT_EQ(verdict.dropped, step.dropped) << where;
        }
        // The final counts catch what verdicts cannot show, such as a dropped connection that
        // still occupies its place.
        EXPECT_EQ(admission.count(Waiting::Head), scenario.after.heads) << scenario.what;
        EXPECT_EQ(admission.count(Waiting::Page), scenario.after.pages) << scenario.what;
        EXPECT_EQ(admission.count(Waiting::Join), scenario.after.joins) << scenario.what;
        EXPECT_EQ(admission.held("a"), scenario.after.heldByA) << scenario.what;
    }
}

TEST(ConnectionAdmissionTest, AFloodFromOneAddressLeavesRoomForEveryOther) {
    ConnectionAdmission admission;
    const AdmissionLimits& limits = admission.limits();
    // Numbers only go up, since one that is already in use would be refused whatever its address.
    ConnectionAdmission::Id next = 1;
    std::size_t admitted = 0;
    // None of these leaves or moves on, so only the first headsPerAddress get in and the refused
    // rest must take no place.
    for (int i = 0; i < 1000; ++i)
        if (admission.Arrive(next++, "192.0.2.66").admitted) ++admitted;
    EXPECT_EQ(admitted, limits.headsPerAddress);
    // Forty other machines, each sending its head and opening its socket, never wait.
    for (int machine = 0; machine < 40; ++machine) {
        const std::string address = "198.51.100." + std::to_string(machine);
        const ConnectionAdmission::Id id = next++;
        ASSERT_TRUE(admission.Arrive(id, address).admitted) << address;
        // Moving on gives the head place back, so the forty do not pile up as heads. Only
        // admission is asserted: were the joins all taken, an older one would be dropped and this
        // one still admitted.
        ASSERT_TRUE(admission.Advance(id, Waiting::Join).admitted) << address;
    }
    // The flooding address still has its full share: the forty newcomers pushed none of its
    // connections out.
    EXPECT_EQ(admission.held("192.0.2.66"), limits.headsPerAddress);
    EXPECT_LE(admission.count(Waiting::Head), limits.heads);
}

} // namespace
} // namespace mirl
