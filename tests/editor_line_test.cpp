// An editor's line as the language reads it: one CP1251 byte for each UTF-16 unit the editor counts,
// so a position from the language is a position in the editor, and a line that CP1251 cannot hold is
// known as such. Both editors give their lines in UTF-8; the page's may hold a lone surrogate as a
// browser's string does.
#include <gtest/gtest.h>

#include <string>

#include "language/editor_line.h"

namespace quorvel::test {
namespace {

TEST(EditorLine, OneByteForEachUnitOfTheEditor) {
    const struct {
        const char* what;
        std::string utf8;
        std::string bytes;
        bool invalid;
    } rows[] = {
        {"a command", "порт_1 = вкл", "\xEF\xEE\xF0\xF2_1 = \xE2\xEA\xEB", false},
        {"an empty line", "", "", false},
        {"CP1251's upper half", "€—№", "\x88\x97\xB9", false},
        {"a character CP1251 lacks", "a☺b", "a?b", true},
        {"beyond the first plane: two units", "a\xF0\x9F\x98\x80" "b", "a??b", true},
        {"a lone surrogate", "a\xED\xA0\x80" "b", "a?b", true},
        {"an overlong form", "a\xC0\x80" "b", "a?b", true},
        {"a stray byte", "a\x80" "b", "a?b", true},
        {"a question mark is no fault", "а?", "\xE0?", false},
    };
    for (const auto& row : rows) {
        const EditorLine line = EditorLineBytes(row.utf8);
        EXPECT_EQ(line.bytes, row.bytes) << row.what;
        EXPECT_EQ(line.invalid, row.invalid) << row.what;
    }
}

} // namespace
} // namespace quorvel::test
