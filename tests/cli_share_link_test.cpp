// quorvel-cli link: a link made from files and read back by the same tool, byte for byte, and what it
// refuses (exit 2, nothing on standard output).
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "shell_run.h"

namespace {

namespace fs = std::filesystem;

// Runs the command-line tool as a child process and compares its exit code, standard output and
// standard error with what each case expects. The fixture gives every test a fresh directory
// holding a program and a task. Invoke sends both output streams to files there, waits for the
// tool to end and reads them back; Link builds on it for runs that must succeed. All runs of a
// test share those two files, so one must finish before the next starts.
struct ToolRun {
    int exitCode = -1;
    std::string out, err;
};

constexpr const char* kBase = "https://school.example/quorvel/";
// "// ёлка № 1 «ура»" and a command, in CP1251 with LF line ends and no final one.
const std::string kProgram = "// \xB8\xEB\xEA\xE0 \xB9 1 \xAB\xF3\xF0\xE0\xBB\n\xEF\xEE\xF0\xF2_1 = \xE2\xEA\xEB";
// The same as Save writes it.
const std::string kSaved = "// \xB8\xEB\xEA\xE0 \xB9 1 \xAB\xF3\xF0\xE0\xBB\r\n\xEF\xEE\xF0\xF2_1 = \xE2\xEA\xEB\r\n";

// Binary mode keeps CR LF and CP1251 bytes as they are. A file that cannot be opened reads as an
// empty string.
std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class CliShareLink : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id keeps test processes running side by side out of each other's directory;
        // remove_all clears what an earlier process with the same id may have left.
        dir_ = fs::temp_directory_path() / ("quorvel-cli-link-test-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        program_ = Write("prog.txt", kProgram);
        task_    = Write("blink.task", "задача: Мигалка\nтекст:\nПорт 1 мигает.\nпроверки:\nстарт\n"
                                       "1. Порт 1 горит.\n   порт_1 = вкл в пределах 10 мс\n");
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string Write(const std::string& name, const std::string& bytes) {
        // The temporary stream closes at the end of this statement, so the bytes are on disk
        // before the path is handed to the tool.
        std::ofstream(dir_ / name, std::ios::binary) << bytes;
        return (dir_ / name).string();
    }
    std::string Path(const std::string& name) const { return (dir_ / name).string(); }

    ToolRun Invoke(const std::vector<std::string>& arguments) {
        const pid_t pid = quorvel::test::StartTool(QUORVEL_CLI_PATH, "quorvel-cli", arguments,
                                                   (dir_ / "out").string(), (dir_ / "err").string());
        int status = 0;
        ::waitpid(pid, &status, 0);
        // WEXITSTATUS means something only after a normal exit; a tool ended by a signal gives -1,
        // which matches no expected code.
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadAll(dir_ / "out"), ReadAll(dir_ / "err")};
    }
    // The link printed, without its line end.
    std::string Link(const std::vector<std::string>& arguments) {
        const ToolRun made = Invoke(arguments);
        EXPECT_EQ(made.exitCode, 0) << made.err;
        EXPECT_TRUE(made.out.ends_with("\n")) << made.out;
        // With no output at all, size() - 1 wraps round to npos and substr returns an empty
        // string, so the checks above report the failure.
        return made.out.substr(0, made.out.size() - 1);
    }

    fs::path dir_;
    std::string program_, task_;
};

TEST_F(CliShareLink, ALinkReadsBackAsSaveWritesTheProgramWithItsTask) {
    const std::string link = Link({"link", program_, "--task", task_, "--base", kBase});
    EXPECT_TRUE(link.starts_with(std::string(kBase) + "#p1=")) << link;
    EXPECT_NE(link.find("&t1="), std::string::npos) << link;
    const ToolRun read = Invoke({"link", "--read", link, "--task-out", Path("back.task")});
    EXPECT_EQ(read.exitCode, 0) << read.err;
    // The program comes back three bytes longer than it went in: its one LF became CR LF, and a
    // final CR LF was added. The task below must come back unchanged.
    EXPECT_EQ(read.out, kSaved);
    EXPECT_EQ(ReadAll(Path("back.task")), ReadAll(task_));
    // The fragment alone reads the same.
    EXPECT_EQ(Invoke({"link", "--read", link.substr(link.find('#') + 1)}).out, kSaved);
}

TEST_F(CliShareLink, TheSameProgramMakesTheSameLinkWhateverItsFileLooksLike) {
    const std::string link = Link({"link", program_, "--base", kBase});
    // UTF-8 with a byte-order mark, CR LF already; a base with a fragment of its own.
    const std::string utf8 = Write("utf8.txt", "\xEF\xBB\xBF// ёлка № 1 «ура»\r\nпорт_1 = вкл\r\n");
    // The result equals the link made from the plain base, so "#old" must be dropped, not kept or
    // joined to the new fragment.
    EXPECT_EQ(Link({"link", utf8, "--base", std::string(kBase) + "#old"}), link);
    EXPECT_EQ(Link({"--cp1251", "link", Write("saved.txt", kSaved), "--base", kBase}), link);
}

TEST_F(CliShareLink, WhatItRefuses) {
    const std::string good = Link({"link", program_, "--base", kBase});
    const std::string broken = "quorvel-cli: Ссылка на программу повреждена или обрезана: ничего не открыто.\n";
    // The arguments are built before the loop starts, so big.txt and bad.task exist by the first
    // run. The damaged links derive from good: the "#p2=" one takes everything after its first
    // "=", so only the version tag differs.
    const struct {
        const char* what;
        std::vector<std::string> arguments;
        std::string err; // its start
    } cases[] = {
        {"no base", {"link", program_}, "quorvel-cli: link needs --base URL"},
        {"no file", {"link", Path("missing.txt"), "--base", kBase}, "quorvel-cli: "},
        {"a file beyond the limit", {"link", Write("big.txt", std::string(70000, 'a')), "--base", kBase}, "quorvel-cli: "},
        {"a task with errors", {"link", program_, "--task", Write("bad.task", "не задание\n"), "--base", kBase},
         "quorvel-cli: " + Path("bad.task") + ": "},
        {"a link cut short", {"link", "--read", good.substr(0, good.size() - 5)}, broken},
        {"another version", {"link", "--read", std::string(kBase) + "#p2=" + good.substr(good.find("=") + 1)}, broken},
        {"no fragment", {"link", "--read", ""}, broken},
        {"a task asked of a link without one", {"link", "--read", good, "--task-out", Path("t.task")},
         "quorvel-cli: the link carries no task"},
        {"--task-out without --read", {"link", program_, "--base", kBase, "--task-out", Path("t.task")},
         "quorvel-cli: --task-out belongs to link --read"},
        {"--base elsewhere", {"check", program_, "--base", kBase}, "quorvel-cli: --task, --base"},
    };
    for (const auto& c : cases) {
        const ToolRun run = Invoke(c.arguments);
        EXPECT_EQ(run.exitCode, 2) << c.what;
        EXPECT_EQ(run.out, "") << c.what;
        EXPECT_TRUE(run.err.starts_with(c.err)) << c.what << ": " << run.err;
    }
    // Two cases name t.task as their output, and neither refusal may leave a file behind.
    EXPECT_FALSE(fs::exists(Path("t.task")));
}

} // namespace
