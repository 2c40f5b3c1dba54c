// quorvel-check as a thin shell: one table of invocations over its modes and exit codes.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/cp1251.h"

namespace {

namespace fs = std::filesystem;

struct ToolRun {
    int exitCode;
    std::string out;
};

ToolRun Invoke(const std::string& arguments) {
    const std::string command = std::string(QUORVEL_CHECK_PATH) + " " + arguments + " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return {-1, {}};
    std::string out;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    const int status = pclose(pipe);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

class CheckTool : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("quorvel-check-test-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Writes the text as CP1251 (or as the UTF-8 given) and returns the path.
    std::string File(const std::string& name, const std::string& utf8, bool asUtf8 = false) {
        const fs::path path = dir_ / name;
        std::ofstream(path, std::ios::binary) << (asUtf8 ? utf8 : quorvel::Utf8ToCp1251(utf8).bytes);
        return path.string();
    }

    fs::path dir_;
};

TEST_F(CheckTool, Invocations) {
    const std::string good = File("good.txt", "метка_2:\r\nпорт_1 = вкл\r\nпереход метка_2\r\n");
    const std::string bad = File("bad.txt", "пауза\nпорт_9 = вкл\n");
    const std::string utf8 = File("utf8.txt", "если кн_2==вкл тогда порт_1=01000000\nА=5", true);
    const std::string smiley = File("smiley.txt", "пауза\n// ☺\n", true);
    const std::string lines = File("lines.txt", "если кн_2==вкл тогда порт_1=01000000\r\n\r\n>пауза\nпауза");
    const std::string trailing = File("trailing.txt", "пауза\n");
    const std::string empty = File("empty.txt", "");

    const struct {
        std::string arguments;
        int exitCode;
        std::string out;
    } rows[] = {
        {good,                             0, "  >>> без ошибок\n21FF\nE000\n"},
        {"- < " + good,                    0, "  >>> без ошибок\n21FF\nE000\n"},
        {bad,                              1, "[стр.  2] ОШИБКА: команда\n"},
        {"--utf8 " + utf8,                 0, "  >>> без ошибок\n6302\n2102\n9105\n"},
        {"--utf8 " + smiley,               1, "[стр.  2] ОШИБКА: недопустимый символ\n"},
        {empty,                            0, "  >>> без ошибок\n"},
        {"--lines " + lines,               0, "0 1 6302 2102 0\n7 0 0000 0000 0\n3 0 0000 0000 0\n0 0 0000 4201 0\n"},
        {"--console-lines " + lines,       0, "1 0 0000 0000 0\n1 0 0000 0000 0\n4 0 0000 0000 0\n1 0 0000 0000 0\n"},
        {"--lines " + trailing,            0, "0 0 0000 4201 0\n"},
        {"--lines " + empty,               0, ""},
        {"--lines --utf8 " + utf8,         0, "0 1 6302 2102 0\n0 0 0000 9105 0\n"},
        {"--utf8 --lines " + smiley,       2, ""},
        {(dir_ / "missing.txt").string(),  2, ""},
        {"",                               2, ""},
        {"--verbose " + good,              2, ""},
        {"--lines --console-lines " + good, 2, ""},
        {good + " " + bad,                 2, ""},
    };
    for (const auto& row : rows) {
        const ToolRun run = Invoke(row.arguments);
        EXPECT_EQ(run.exitCode, row.exitCode) << "quorvel-check " << row.arguments;
        EXPECT_EQ(run.out, row.out) << "quorvel-check " << row.arguments;
    }
}

} // namespace
