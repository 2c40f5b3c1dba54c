#include <gtest/gtest.h>

#include <iconv.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/cp1251.h"
#include "platform/text_encoding.h"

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
        {"a\xC0\x80" "b",   1,  U'\uFFFD', "ab"},     // an overlong NUL is no NUL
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

// The one UTF-8 decoder: strict, so an overlong form never passes for the character it spells (C0 80
// for NUL, E0 80 AF for '/'), and each malformed sequence is one U+FFFD: a sequence of the right shape
// for all its bytes, a stray or cut-short byte on its own.
TEST(Utf8, MalformedSequencesAreRefused) {
    constexpr char32_t kBad = U'\uFFFD';
    const struct {
        const char* what;
        std::string bytes;
        std::vector<std::pair<char32_t, std::size_t>> decoded; // each character and the bytes it took
    } rows[] = {
        {"ASCII", "A", {{U'A', 1}}},
        {"two bytes", "\xD0\x90", {{U'А', 2}}},
        {"three bytes", "\xE2\x84\x96", {{U'№', 3}}},
        {"four bytes", "\xF0\x9F\x98\x80", {{U'\U0001F600', 4}}},
        {"overlong NUL", "\xC0\x80", {{kBad, 2}}},
        {"overlong 7F", "\xC1\xBF", {{kBad, 2}}},
        {"overlong '/' in three", "\xE0\x80\xAF", {{kBad, 3}}},
        {"overlong '/' in four", "\xF0\x80\x80\xAF", {{kBad, 4}}},
        {"a surrogate", "\xED\xA0\x80", {{kBad, 3}}},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", {{kBad, 4}}},
        {"a stray continuation", "\x80" "A", {{kBad, 1}, {U'A', 1}}},
        {"no lead byte", "\xFF", {{kBad, 1}}},
        {"a five-byte lead", "\xF8\x88", {{kBad, 1}, {kBad, 1}}},
        {"cut short at the end", "\xE2\x82", {{kBad, 1}, {kBad, 1}}},
        {"cut short by a character", "\xE2\x82" "A", {{kBad, 1}, {kBad, 1}, {U'A', 1}}},
    };
    for (const auto& row : rows) {
        std::vector<std::pair<char32_t, std::size_t>> decoded;
        for (std::size_t at = 0; at < row.bytes.size();) {
            const std::size_t from = at;
            const char32_t c       = DecodeUtf8(row.bytes, at);
            decoded.emplace_back(c, at - from);
        }
        EXPECT_EQ(decoded, row.decoded) << row.what;
    }
}

// Real program texts both ways: written by the board's tools (CP1251) they are never taken for UTF-8;
// written by a Linux editor (UTF-8, with or without a byte-order mark) they are; ASCII stays CP1251.
TEST(TextEncoding, ProgramFilesAreTakenForWhatTheyAre) {
    const std::string blink =
        "// мигание порта 1\r\nметка_1:\r\nпорт_1 = 11111111\r\nпауза+++++\r\nпорт_1 = выкл\r\n"
        "если кн_1==вкл тогда переход метка_2\r\nпереход метка_1\r\nметка_2:\r\nА = А+1\r\nзвук = до\r\n";
    const std::string remarks = "// «Ёлочка» — огни №1…№7, ждём кнопку; ППЗУ = записать\nреле_1 = вкл\n";
    const std::string bom = std::string(kUtf8ByteOrderMark);
    const struct {
        const char* what;
        std::string bytes;
        TextEncoding expected;
    } rows[] = {
        {"CP1251 program", Utf8ToCp1251(blink).bytes, TextEncoding::Cp1251},
        {"CP1251 remarks with «», —, №, …, Ё", Utf8ToCp1251(remarks).bytes, TextEncoding::Cp1251},
        {"CP1251 one word", Utf8ToCp1251("пауза").bytes, TextEncoding::Cp1251},
        {"UTF-8 program", blink, TextEncoding::Utf8},
        {"UTF-8 remarks", remarks, TextEncoding::Utf8},
        {"UTF-8 program with a byte-order mark", bom + blink, TextEncoding::Utf8},
        {"a byte-order mark before ASCII", bom + "A=1\r\n", TextEncoding::Utf8},
        {"a byte-order mark alone", bom, TextEncoding::Utf8},
        {"ASCII", "A=1\r\n// comment\r\n", TextEncoding::Cp1251},
        {"empty", "", TextEncoding::Cp1251},
        {"UTF-8 with one CP1251 byte", blink + "\xE0", TextEncoding::Cp1251},
        {"UTF-8 cut inside its last character", blink.substr(0, blink.size() - 5) + "\xD0", TextEncoding::Cp1251},
        {"an overlong '/'", "//\xC0\xAF", TextEncoding::Cp1251},
        {"a surrogate", "//\xED\xA0\x80", TextEncoding::Cp1251},
        {"beyond U+10FFFF", "//\xF4\x90\x80\x80", TextEncoding::Cp1251},
        {"a four-byte character", "// \xF0\x9F\x98\x80", TextEncoding::Utf8},
    };
    for (const auto& row : rows) EXPECT_EQ(DetectTextEncoding(row.bytes), row.expected) << row.what;

    // Two CP1251 letters side by side never form UTF-8: any Russian word of two letters or more
    // keeps its file CP1251.
    for (int first = 0xC0; first <= 0xFF; ++first)
        for (int second = 0xC0; second <= 0xFF; ++second) {
            const std::string pair{static_cast<char>(first), static_cast<char>(second)};
            ASSERT_EQ(DetectTextEncoding("// " + pair + "\r\n"), TextEncoding::Cp1251) << Cp1251ToUtf8(pair);
        }

    EXPECT_EQ(WithoutByteOrderMark(bom + "пауза"), "пауза");
    EXPECT_EQ(WithoutByteOrderMark("пауза"), "пауза");
    EXPECT_EQ(WithoutByteOrderMark(bom + bom), bom) << "only one mark is the file's";
}

} // namespace
} // namespace quorvel
