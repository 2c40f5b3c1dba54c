// Table-driven compiler tests: each row is a line written in UTF-8 and the result it must compile to.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "language/compiler.h"
#include "platform/cp1251.h"

namespace quorvel::test {

struct Row {
    const char* line; // UTF-8; converted to CP1251 before compiling
    CompileError error;
    int kind;
    unsigned condition;
    unsigned command;
    unsigned label = 0;
};

enum class Mode { Program, Console };

inline std::string ToCp1251(const std::string& utf8) {
    const Cp1251Encoding e = Utf8ToCp1251(utf8);
    EXPECT_FALSE(e.invalid) << "test line is not CP1251: " << utf8;
    return e.bytes;
}

inline std::string Describe(const CompiledCommand& c) {
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "error %d kind %u condition %04X command %04X label %u",
                  static_cast<int>(c.error), static_cast<unsigned>(c.kind), static_cast<unsigned>(c.condition),
                  static_cast<unsigned>(c.command), static_cast<unsigned>(c.label));
    return buffer;
}

template <std::size_t N> void ExpectTable(const Row (&rows)[N], Mode mode) {
    for (const Row& row : rows) {
        CompiledCommand c;
        const std::string bytes = ToCp1251(row.line);
        if (mode == Mode::Program) CompileProgramLine(bytes, c);
        else CompileConsoleLine(bytes, c);
        CompiledCommand want;
        want.error = row.error;
        want.kind = static_cast<std::uint8_t>(row.kind);
        want.condition = static_cast<CommandWord>(row.condition);
        want.command = static_cast<CommandWord>(row.command);
        want.label = static_cast<std::uint8_t>(row.label);
        // A failed line's condition and kind may hold what the wrapper had set; callers ignore them.
        if (c.error != ceNone && want.error != ceNone) {
            c.condition = want.condition;
            c.kind = want.kind;
        }
        EXPECT_EQ(Describe(c), Describe(want)) << "line: \"" << row.line << "\"";
    }
}

} // namespace quorvel::test
