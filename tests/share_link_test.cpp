/*
 * Packs a program and an optional task into a link's fragment, reads them back, and hands the
 * reader fragments it must refuse. The round trip goes through MakeShareFragment and then
 * ReadSharedWork; the refusals are built by hand from Deflate and Base64UrlEncode, so they do not
 * depend on MakeShareFragment. The layers are then tested alone: Inflate's limit, joining and
 * splitting a link, and the base64url text.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "document/share_link.h"
#include "document/share_zlib.h"

namespace quorvel {
namespace {

// Starts with the zero byte, so code that took the work for a C string would lose all of it.
std::string EveryByte() {
    std::string bytes;
    for (int b = 0; b < 256; ++b) bytes += static_cast<char>(b);
    return bytes;
}

// Bytes zlib cannot shrink: the worst case for a link's length.
std::string Noise(std::size_t size) {
    // A fixed seed gives the same bytes on every run, so a failure can be repeated.
    std::mt19937 random(20270104);
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(random() & 0xFF);
    return bytes;
}

// One part's value: compressed first, then turned into base64url text. A refusal case can spoil
// one layer and leave the other valid.
std::string Part(std::string_view bytes) {
    return Base64UrlEncode(Deflate(bytes));
}

// A program as Save writes it, with letters only CP1251 has beside the Cyrillic ones ("ё", "№", "»").
const std::string kProgram = "// \xB8\xB9\xBB\r\n\xEF\xEE\xF0\xF2_1 = \xE2\xEA\xEB\r\n";

TEST(ShareLink, WorkComesBackByteForByte) {
    const struct {
        const char* what;
        SharedWork work;
    } cases[] = {
        {"an empty program", {"", std::nullopt}},
        {"a program in CP1251", {kProgram, std::nullopt}},
        {"every byte", {EveryByte(), std::nullopt}},
        {"every byte with a task of every byte", {EveryByte(), EveryByte()}},
        {"a program with an empty task", {kProgram, std::string()}},
        {"the largest program and task, incompressible", {Noise(kMaxSharedBytes), Noise(kMaxSharedBytes)}},
        {"the largest program, all one byte", {std::string(kMaxSharedBytes, '\xB8'), std::nullopt}},
    };
    for (const auto& c : cases) {
        const std::string fragment = MakeShareFragment(c.work);
        EXPECT_EQ(fragment.rfind("p1=", 0), 0u) << c.what;
        EXPECT_EQ(fragment.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_=&"),
                  std::string::npos)
            << c.what;
        for (const std::string& read : {fragment, "#" + fragment}) {
            const std::optional<SharedWork> back = ReadSharedWork(read);
            ASSERT_TRUE(back) << c.what;
            EXPECT_EQ(back->program, c.work.program) << c.what;
            // The optionals are compared whole: an empty task must come back as an empty string,
            // not as no task.
            EXPECT_EQ(back->task, c.work.task) << c.what;
        }
    }
}

// The program comes first, and a task may follow it. A bare "p1=" is refused although an empty
// program can be shared, because zlib's stream for no bytes is not itself empty.
TEST(ShareLink, BrokenFragmentsAreRefused) {
    const std::string program = Part(kProgram);
    const std::string valid   = "p1=" + program;
    // The stream is complete and its base64url is valid, so only a check for leftover input can
    // refuse it.
    std::string trailing      = Deflate(kProgram);
    trailing += 'x';
    // The byte lost belongs to zlib's closing checksum, after the compressed data: the reader must
    // see the stream end, not just get all the text.
    std::string cut = Deflate(kProgram);
    cut.pop_back();
    const struct {
        const char* what;
        std::string fragment;
    } cases[] = {
        {"empty", ""},
        {"a bare '#'", "#"},
        {"another version", "p2=" + program},
        {"another name", "q1=" + program},
        {"no '='", "p1" + program},
        {"an empty program", "p1="},
        {"the task alone", "t1=" + program},
        {"the task first", "t1=" + program + "&p1=" + program},
        {"a character outside base64url", "p1=" + program.substr(1) + "+"},
        {"base64 with padding", "p1=" + Base64UrlEncode("ab") + "=="},
        {"a length no encoding has", "p1=A"},
        {"trailing bits set", "p1=AB"},
        {"not zlib", "p1=" + Base64UrlEncode("plain text, not compressed")},
        {"zlib cut short", "p1=" + Base64UrlEncode(cut)},
        {"text cut short", valid.substr(0, valid.size() - 4)},
        {"bytes after the zlib stream", "p1=" + Base64UrlEncode(trailing)},
        {"one byte beyond the limit (a zlib bomb)", "p1=" + Part(std::string(kMaxSharedBytes + 1, '\0'))},
        {"sixteen megabytes of zeros", "p1=" + Part(std::string(16 * 1024 * 1024, '\0'))},
        {"a task beyond the limit", valid + "&t1=" + Part(std::string(kMaxSharedBytes + 1, 'a'))},
        {"compressed beyond its limit", "p1=" + Base64UrlEncode(Noise(kMaxSharedCompressedBytes + 1))},
        {"a broken task", valid + "&t1=!!!!"},
        {"an empty task", valid + "&t1="},
        {"another part", valid + "&x1=" + program},
        {"a second program", valid + "&p1=" + program},
        {"a trailing '&'", valid + "&"},
        {"a query after it", valid + "?a=b"},
    };
    for (const auto& c : cases) EXPECT_FALSE(ReadSharedWork(c.fragment)) << c.what << ": " << c.fragment.substr(0, 80);
}

// A limit equal to the size passes; one byte less gives no result at all, not the first 999 bytes.
TEST(ShareLink, InflatingStopsAtItsLimit) {
    const std::string compressed = Deflate(std::string(1000, 'a'));
    EXPECT_EQ(Inflate(compressed, 1000), std::string(1000, 'a'));
    EXPECT_FALSE(Inflate(compressed, 999));
}

TEST(ShareLink, LinksPutTheFragmentAfterTheAddress) {
    const struct {
        const char* base;
        const char* link;
    } cases[] = {
        {"https://school.example/quorvel/", "https://school.example/quorvel/#p1=AA"},
        {"https://school.example/quorvel/#old", "https://school.example/quorvel/#p1=AA"},
        {"http://localhost:8080/index.html?x=1", "http://localhost:8080/index.html?x=1#p1=AA"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LinkWith(c.base, "p1=AA"), c.link) << c.base;
        EXPECT_EQ(FragmentOf(c.link), "p1=AA") << c.link;
    }
    // Text without a '#' is taken as the fragment itself.
    EXPECT_EQ(FragmentOf("p1=AA"), "p1=AA");
}

// One, two and three bytes cover every remainder, none padded with '='. FB FF splits into the
// six-bit values 62, 63 and 60: '-' and '_' stand where plain base64 has '+' and '/'.
TEST(ShareLink, Base64UrlAgreesWithItsTable) {
    const struct {
        std::string bytes;
        const char* text;
    } cases[] = {
        {"", ""}, {"f", "Zg"}, {"fo", "Zm8"}, {"foo", "Zm9v"}, {"foob", "Zm9vYg"}, {"\xFB\xFF", "-_8"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Base64UrlEncode(c.bytes), c.text) << c.text;
        EXPECT_EQ(Base64UrlDecode(c.text), c.bytes) << c.text;
    }
}

} // namespace
} // namespace quorvel
