#include <gtest/gtest.h>

#include <iconv.h>

#include <string>

#include "platform/cp1251.h"

namespace quorvel {
namespace {

// The C library's own converter is the reference for every assigned byte.
TEST(Cp1251, EveryByteAgreesWithIconvAndRoundTrips) {
    iconv_t cd = iconv_open("UTF-8", "CP1251");
    ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
    for (int b = 1; b < 256; ++b) {
        const std::string one(1, static_cast<char>(b));
        const std::string ours = Cp1251ToUtf8(one);
        if (b != 0x98) {
            char in[1] = {static_cast<char>(b)};
            char out[8] = {};
            char* pin = in;
            char* pout = out;
            size_t inLeft = 1, outLeft = sizeof out;
            ASSERT_NE(iconv(cd, &pin, &inLeft, &pout, &outLeft), static_cast<size_t>(-1)) << "byte " << b;
            EXPECT_EQ(ours, std::string(out, sizeof out - outLeft)) << "byte " << b;
        }
        const Cp1251Encoding back = Utf8ToCp1251(ours);
        EXPECT_FALSE(back.invalid) << "byte " << b;
        EXPECT_EQ(back.bytes, one) << "byte " << b;
    }
    iconv_close(cd);
    EXPECT_EQ(Cp1251ToUnicode(0x98), U'\u0098');
    EXPECT_EQ(UnicodeToCp1251(U'\u0098'), 0x98);
}

TEST(Cp1251, UnrepresentableCharactersAreReported) {
    const struct {
        std::string utf8;
        std::size_t offset;
        char32_t character;
        std::string kept;
    } rows[] = {
        {"порт ☺ вкл",     9,  U'☺',      "\xEF\xEE\xF0\xF2  \xE2\xEA\xEB"},
        {"a\xC3\xA9",      1,  U'é',      "a"},
        {"ok\xFF",         2,  U'\uFFFD', "ok"},     // malformed UTF-8
        {"x\xE2\x82",      1,  U'\uFFFD', "x"},      // truncated sequence
        {"\xED\xA0\x80",   0,  U'\uFFFD', ""},       // a surrogate
        {"€—№",            99, 0,         "\x88\x97\xB9"},
    };
    for (const auto& row : rows) {
        const Cp1251Encoding e = Utf8ToCp1251(row.utf8);
        EXPECT_EQ(e.bytes, row.kept) << row.utf8;
        if (row.offset == 99) {
            EXPECT_FALSE(e.invalid) << row.utf8;
            continue;
        }
        ASSERT_TRUE(e.invalid) << row.utf8;
        EXPECT_EQ(e.invalid->offset, row.offset) << row.utf8;
        EXPECT_EQ(e.invalid->character, row.character) << row.utf8;
    }
}

} // namespace
} // namespace quorvel
