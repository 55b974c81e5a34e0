// Request heads as the server reads them before it decides who answers, the hosts it answers
// to, and the classroom's address option.
#include "mirl/classroom/classroom_settings.hpp"
#include "mirl/classroom/request_head.hpp"

#include <gtest/gtest.h>

namespace mirl {
namespace {

// Checks three pieces that work on text alone, without opening a socket. ReadRequestHead turns the
// raw bytes of a head into its method, target, host, origin and upgrade flag, or into nothing when
// the head is bad. HostCheck compares hosts with a list filled through Allow, and an origin with
// the host of the same request. ParseClassroomAddress turns the option's text into an address and
// a port, or into an error whose wording is compared exactly.
TEST(RequestHeadTest, AHandshakeIsRead) {
    // The input stops after the last field's line end, without the blank line that closes a head.
    // Field names come in mixed case and the origin has blanks around it, which the reader must
    // accept and trim.
    const auto head = ReadRequestHead("GET /ws HTTP/1.1\r\nHost: 127.0.0.1:8765\r\n"
                                      "upgrade: websocket\r\nConnection: Upgrade\r\n"
                                      "ORIGIN:  http://127.0.0.1:8765 \r\n");
    ASSERT_TRUE(head.has_value());
    EXPECT_EQ(head->method, "GET");
    EXPECT_EQ(head->target, "/ws");
    EXPECT_EQ(head->host, "127.0.0.1:8765");
    EXPECT_EQ(head->origin, "http://127.0.0.1:8765");
    EXPECT_TRUE(head->upgrade);
}

TEST(RequestHeadTest, BadHeadsAreRefused) {
    // Each entry breaks one thing, among them the version, a missing or doubled Host, a blank
    // before the colon, a folded line and a line without a colon. The last two have an empty
    // target and an empty method, which shows only in where the blanks stand.
    const char* const kBad[] = {
        "",
        "GET /\r\nHost: a\r\n",
        "GET / HTTP/2\r\nHost: a\r\n",
        "GET / HTTP/1.1\r\n",
        "GET / HTTP/1.1\r\nHost: a\r\nHost: b\r\n",
        "GET / HTTP/1.1\r\nHost : a\r\n",
        "GET / HTTP/1.1\r\nHost: a\r\n folded\r\n",
        "GET / HTTP/1.1\r\nno colon\r\nHost: a\r\n",
        "GET  HTTP/1.1\r\nHost: a\r\n",
        " / HTTP/1.1\r\nHost: a\r\n",
    };
    for (const char* head : kBad)
        EXPECT_FALSE(ReadRequestHead(head).has_value()) << head;
    // The value of X alone is kLongestRequestHead bytes long, so the whole head exceeds the limit
    // whatever that constant is.
    EXPECT_FALSE(
        ReadRequestHead("GET / HTTP/1.1\r\nHost: a\r\nX: " + QByteArray(kLongestRequestHead, 'x'))
            .has_value());
}

TEST(RequestHeadTest, OnlyThisServersHostsAndTheirOwnOrigin) {
    HostCheck check;
    // A host is listed together with its port, and without the port it does not match.
    check.Allow("127.0.0.1:8765");
    check.Allow("localhost:8765");
    EXPECT_TRUE(check.HostAllowed("127.0.0.1:8765"));
    EXPECT_TRUE(check.HostAllowed("LocalHost:8765"));
    EXPECT_FALSE(check.HostAllowed("127.0.0.1:8766"));
    EXPECT_FALSE(check.HostAllowed("evil.example:8765")) << "a name that leads here is no host";
    EXPECT_FALSE(check.HostAllowed("127.0.0.1"));
    EXPECT_TRUE(HostCheck::SameOrigin("http://127.0.0.1:8765", "127.0.0.1:8765"));
    // The scheme counts too: the same host and port under https is another origin.
    EXPECT_FALSE(HostCheck::SameOrigin("https://127.0.0.1:8765", "127.0.0.1:8765"));
    EXPECT_FALSE(HostCheck::SameOrigin("http://evil.example", "127.0.0.1:8765"));
    EXPECT_FALSE(HostCheck::SameOrigin("", "127.0.0.1:8765"));
    // Browsers send the word null for a page with an opaque origin, such as a sandboxed frame.
    EXPECT_FALSE(HostCheck::SameOrigin("null", "127.0.0.1:8765"));
}

struct AddressCase {
    const char* text;
    const char* address; ///< nullptr: refused, with `error`
    int port;
    const char* error = "";
};

const AddressCase kAddressCases[] = {
    {"8765", "0.0.0.0", 8765},
    {"0", "0.0.0.0", 0},
    {"127.0.0.1:8765", "127.0.0.1", 8765},
    {"localhost:80", "127.0.0.1", 80},
    {"[::1]:65535", "::1", 65535},
    {"192.168.1.20:8080", "192.168.1.20", 8080},
    {"65536", nullptr, 0, "invalid port '65536'"},
    {"-1", nullptr, 0, "invalid port '-1'"},
    {"+80", nullptr, 0, "invalid port '+80'"},
    {"", nullptr, 0, "invalid port ''"},
    {"127.0.0.1:", nullptr, 0, "invalid port ''"},
    {"::1:8765", nullptr, 0, "invalid address '::1'"},
    {"[127.0.0.1]:80", nullptr, 0, "invalid address '[127.0.0.1]'"},
    {"example.org:80", nullptr, 0, "invalid address 'example.org'"},
    {"80a", nullptr, 0, "invalid port '80a'"},
};

TEST(ClassroomAddressTest, AddressAndPort) {
    for (const AddressCase& c : kAddressCases) {
        const Result<ClassroomSettings> settings = ParseClassroomAddress(c.text);
        if (c.address == nullptr) {
            ASSERT_FALSE(settings.ok()) << c.text;
            EXPECT_EQ(settings.error().what, c.error) << c.text;
            // A refused row has no settings to read below.
            continue;
        }
        // The streamed error is evaluated only when the assertion fails, so a good result is not
        // asked for its error.
        ASSERT_TRUE(settings.ok()) << c.text << ": " << settings.error().what;
        EXPECT_EQ(settings->address, QHostAddress(QString::fromLatin1(c.address))) << c.text;
        EXPECT_EQ(settings->port, c.port) << c.text;
    }
}

} // namespace
} // namespace mirl
