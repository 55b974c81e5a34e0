// Request heads as the server reads them before it decides who answers, the hosts it answers
// to, and the classroom's address option.
#include "mirl/classroom/classroom_settings.hpp"
#include "mirl/classroom/request_head.hpp"

#include <gtest/gtest.h>

namespace mirl {
namespace {

TEST(RequestHeadTest, AHandshakeIsRead) {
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
    const char* const kBad[] = {
        "",
        "GET /\r\nHost: a\r\n",
        "GET / HTTP/2\r\nHost: a\r\n",
        "GET / HTTP/1.1\r\n",
        "GET / HTTP/1.1\r\nHost: a\r\nHost: b\r\n",
        "GET / HTTP/1.1\r\nHost : a\r\n",
        "GET / HTTP/1.1\r\nHost: a\r\n folded\r\n",
        "GET / HTTP/1.1\r\nno colon\r\nHost: a\r\n",
    };
    for (const char* head : kBad)
        EXPECT_FALSE(ReadRequestHead(head).has_value()) << head;
    EXPECT_FALSE(
        ReadRequestHead("GET / HTTP/1.1\r\nHost: a\r\nX: " + QByteArray(kLongestRequestHead, 'x'))
            .has_value());
}

TEST(RequestHeadTest, OnlyThisServersHostsAndTheirOwnOrigin) {
    HostCheck check;
    check.Allow("127.0.0.1:8765");
    check.Allow("localhost:8765");
    EXPECT_TRUE(check.HostAllowed("127.0.0.1:8765"));
    EXPECT_TRUE(check.HostAllowed("LocalHost:8765"));
    EXPECT_FALSE(check.HostAllowed("127.0.0.1:8766"));
    EXPECT_FALSE(check.HostAllowed("evil.example:8765")) << "a name that leads here is no host";
    EXPECT_FALSE(check.HostAllowed("127.0.0.1"));
    EXPECT_TRUE(HostCheck::SameOrigin("http://127.0.0.1:8765", "127.0.0.1:8765"));
    EXPECT_FALSE(HostCheck::SameOrigin("https://127.0.0.1:8765", "127.0.0.1:8765"));
    EXPECT_FALSE(HostCheck::SameOrigin("http://evil.example", "127.0.0.1:8765"));
    EXPECT_FALSE(HostCheck::SameOrigin("", "127.0.0.1:8765"));
    EXPECT_FALSE(HostCheck::SameOrigin("null", "127.0.0.1:8765"));
}

struct AddressCase {
    const char* text;
    const char* address; ///< nullptr: refused
    int port;
};

const AddressCase kAddressCases[] = {
    {"8765", "0.0.0.0", 8765},
    {"0", "0.0.0.0", 0},
    {"127.0.0.1:8765", "127.0.0.1", 8765},
    {"localhost:80", "127.0.0.1", 80},
    {"[::1]:65535", "::1", 65535},
    {"192.168.1.20:8080", "192.168.1.20", 8080},
    {"65536", nullptr, 0},
    {"-1", nullptr, 0},
    {"+80", nullptr, 0},
    {"", nullptr, 0},
    {"127.0.0.1:", nullptr, 0},
    {"::1:8765", nullptr, 0},
    {"[127.0.0.1]:80", nullptr, 0},
    {"example.org:80", nullptr, 0},
    {"80a", nullptr, 0},
};

TEST(ClassroomAddressTest, AddressAndPort) {
    for (const AddressCase& c : kAddressCases) {
        std::string error;
        const std::optional<ClassroomSettings> settings = ParseClassroomAddress(c.text, error);
        if (c.address == nullptr) {
            EXPECT_FALSE(settings.has_value()) << c.text;
            EXPECT_FALSE(error.empty()) << c.text;
            continue;
        }
        ASSERT_TRUE(settings.has_value()) << c.text << ": " << error;
        EXPECT_EQ(settings->address, QHostAddress(QString::fromLatin1(c.address))) << c.text;
        EXPECT_EQ(settings->port, c.port) << c.text;
    }
}

} // namespace
} // namespace mirl
