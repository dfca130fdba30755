/*
 * Checks that EncodeBase64 and DecodeBase64 invert each other on known pairs and on every byte
 * value. Decoding is expected to skip spaces and line breaks, and to return a result that tests
 * false for text with a bad length, misplaced padding or characters outside the standard alphabet.
 */
#include "preferences/Base64.h"
#include <gtest/gtest.h>

namespace {

TEST(Base64, StandardVectors)
{
    struct Case {
        std::string bytes;
        char const* text;
    } const cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {std::string("\xfb\xff\x00", 3), "+/8A"},
        {"/home/ann/Plan f\xC3\xBCr M\xC3\xA4rz.larkspan", "L2hvbWUvYW5uL1BsYW4gZsO8ciBNw6Ryei5sYXJrc3Bhbg=="},
    };
    for (Case const& c : cases) {
        EXPECT_EQ(EncodeBase64(c.bytes), c.text);
        EXPECT_EQ(DecodeBase64(c.text), c.bytes) << c.text;
    }
    // All 256 byte values, including zero, go through the round trip; std::string stores the zero
    // byte like any other.
    std::string all;
    for (int i = 0; i < 256; ++i)
        all += static_cast<char>(i);
    EXPECT_EQ(DecodeBase64(EncodeBase64(all)), all);
}

TEST(Base64, DecodingSkipsLineBreaksAndRejectsMalformedText)
{
    EXPECT_EQ(DecodeBase64("Zm9v\r\nYmFy\n"), "foobar");
    EXPECT_EQ(DecodeBase64(" Zg = = "), "f");
    for (char const* bad : {"Zg", "Zg=", "Zm9", "Z===", "====", "Zg==Zg==", "Z=g=", "Zm9v!mFy", "Zm9v-_==", "\xC3\xA4\xC3\xA4"})
        EXPECT_FALSE(DecodeBase64(bad)) << bad;
}

} // namespace
