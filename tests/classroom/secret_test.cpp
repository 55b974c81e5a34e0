// Join codes, session tokens and their comparison.
#include "mirl/classroom/secret.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace mirl {
namespace {

TEST(SecretTest, CodesAreSixDigitsAndVary) {
    std::set<std::string> codes;
    for (int i = 0; i < 200; ++i) {
        const std::string code = NewJoinCode();
        // The size is checked on its own because IsJoinCode also accepts longer codes, as TheForms
        // shows.
        EXPECT_EQ(code.size(), 6U);
        EXPECT_TRUE(IsJoinCode(code)) << code;
        codes.insert(code);
    }
    // 200 draws of a million codes repeat one with a chance of about 2%; fewer than 190
    // different ones would mean no random source at all.
    EXPECT_GT(codes.size(), 190U);
}

TEST(SecretTest, TokensHold128BitsAndVary) {
    std::set<std::string> tokens;
    // The digits of the tokens are pooled: 128 bits make 32 hexadecimal digits, so 100 tokens give
    // 3200 draws, and a missing digit is no matter of chance.
    std::set<char> digits;
    for (int i = 0; i < 100; ++i) {
        const std::string token = NewSessionToken();
        EXPECT_TRUE(IsSessionToken(token)) << token;
        tokens.insert(token);
        digits.insert(token.begin(), token.end());
    }
    EXPECT_EQ(tokens.size(), 100U);
    EXPECT_EQ(digits.size(), 16U) << "every hexadecimal digit turns up";
}

TEST(SecretTest, TheForms) {
    EXPECT_TRUE(IsJoinCode("000000"));
    // A form may be longer than the six digits drawn: 32 is the longest accepted, 33 the first
    // refused.
    EXPECT_TRUE(IsJoinCode(std::string(32, '9')));
    EXPECT_FALSE(IsJoinCode(std::string(33, '9')));
    EXPECT_FALSE(IsJoinCode("12345"));
    EXPECT_FALSE(IsJoinCode("12345 "));
    EXPECT_FALSE(IsJoinCode("-12345"));
    EXPECT_FALSE(IsSessionToken(std::string(31, 'a')));
    // The length is right here, so only the last character can be the reason to refuse.
    EXPECT_FALSE(IsSessionToken(std::string(31, 'a') + "g"));
}

TEST(SecretTest, SameSecretComparesEveryByte) {
    EXPECT_TRUE(SameSecret("123456", "123456"));
    EXPECT_TRUE(SameSecret("", ""));
    EXPECT_FALSE(SameSecret("123456", "123457"));
    EXPECT_FALSE(SameSecret("123456", "023456"));
    EXPECT_FALSE(SameSecret("123456", "1234567"));
    EXPECT_FALSE(SameSecret("1234560", "123456"));
    EXPECT_FALSE(SameSecret("123456", ""));
    // The explicit length keeps the zero byte in the string. Made from the literal alone it would
    // end after two characters and equal the other side.
    EXPECT_FALSE(SameSecret(std::string("12\0", 3), "12"));
}

} // namespace
} // namespace mirl
