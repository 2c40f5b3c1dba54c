// The program's document without a window: what New, Open, edits, the check, Save and the upload leave
// behind (unsaved? an image of the text? on the board? the name in the title), the names the file
// dialogs propose, the checks before an upload, the recovery file's bytes, and the program files'
// lines and bytes.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "document/program_document.h"
#include "document/program_file.h"
#include "language/program_lines.h"

namespace quorvel::test {
namespace {

namespace fs = std::filesystem;

const std::string kProgram  = "порт_1 = вкл";  // one word
const std::string kProgram2 = "порт_1 = выкл"; // another one
const std::string kSameSize = "порт_2 = вкл";  // as long as kProgram
const std::string kComments = "// только комментарии";

// What a view does with the document: it keeps the text on the screen and tells the document what
// happened, as the window does.
struct View {
    enum Do {
        Type,        // the user makes the text `text`
        ChangeTest,  // the timer's change test
        Check,       // F5
        Upload,      // F8, the board answering and loading
        UploadFails, // F8, the board not loading
        NoBoard,     // F8, the board not answering
        OtherBoard,  // the port opened again
        New,
        Open,     // a CP1251 file `text` from /p/a.txt
        OpenUtf8, // the same in UTF-8
        Save,     // to /p/b.txt
        Example,  // the example "Мигалка" with the text `text`
    };
    struct Step {
        Do what;
        std::string text = {};
    };

    std::unique_ptr<CheckedProgram> program = std::make_unique<CheckedProgram>();
    ProgramDocument document{*program, "/programs/"};
    std::string screen;
    UploadCheck lastUploadCheck = UploadCheck::Ready;

    View() { document.Start(screen); }

    void Show(const std::string& text) {
        screen = text;
        document.Edited();
    }
    void Run(const Step& step) {
        switch (step.what) {
        case Type:
            Show(step.text);
            break;
        case ChangeTest:
            document.TextChanged(screen);
            break;
        case Check:
            document.Check(screen);
            break;
        case Upload:
        case UploadFails:
        case NoBoard:
            lastUploadCheck = document.CheckUpload(screen, [&] { return step.what != NoBoard; });
            if (lastUploadCheck == UploadCheck::Ready) document.UploadEnded(step.what == Upload, screen);
            break;
        case OtherBoard:
            document.BoardChanged();
            break;
        case New:
            Show("//------- программа Quorvel -------");
            document.MadeNew(screen);
            break;
        case Open:
        case OpenUtf8:
            document.OpenChosen("/p/a.txt");
            Show(step.text);
            document.Opened(screen, step.what == OpenUtf8);
            break;
        case Save:
            document.SaveChosen("/p/b.txt");
            document.Saved(screen);
            break;
        case Example:
            Show(step.text);
            document.OpenedExample(screen, "Мигалка");
            break;
        }
    }
};

TEST(ProgramDocument, SequencesOfUseLeaveTheTextsStateAsTheWindowShowsIt) {
    using V = View;
    const struct {
        const char* sequence;
        std::vector<View::Step> steps;
        bool unsaved, image, uploaded;
        const char* name;
        UploadCheck upload = UploadCheck::Ready; // of the last upload in the sequence
    } rows[] = {
        {"start", {}, false, false, false, "прог_0001.txt"},
        {"typed", {{V::Type, kProgram}}, true, false, false, "прог_0001.txt"},
        {"typed, checked", {{V::Type, kProgram}, {V::Check}}, true, true, false, "прог_0001.txt"},
        {"typed, checked, change test", {{V::Type, kProgram}, {V::Check}, {V::ChangeTest}}, true, true, false,
         "прог_0001.txt"},
        {"checked, uploaded", {{V::Type, kProgram}, {V::Check}, {V::Upload}}, true, true, true, "прог_0001.txt"},
        {"uploaded, then typed before the change test",
         {{V::Type, kProgram}, {V::Check}, {V::Upload}, {V::Type, kProgram2}}, true, false, false,
         "прог_0001.txt"},
        {"typed after the check, uploaded before the change test saw it",
         {{V::Type, kProgram}, {V::Check}, {V::Type, kProgram2}, {V::Upload}}, true, false, false,
         "прог_0001.txt", UploadCheck::NotChecked},
        {"a change of the same length, typed back after the change test",
         {{V::Type, kProgram}, {V::Check}, {V::Type, kSameSize}, {V::ChangeTest}, {V::Type, kProgram}}, true,
         false, false, "прог_0001.txt"},
        {"comments alone pass the check but are no program",
         {{V::Type, kComments}, {V::Check}, {V::Upload}}, true, false, false, "прог_0001.txt",
         UploadCheck::NotChecked},
        {"a failed check voids an earlier image",
         {{V::Type, kProgram}, {V::Check}, {V::Type, "порт_9 = вкл"}, {V::Check}, {V::Type, kProgram}}, true,
         false, false, "прог_0001.txt"},
        {"the upload fails", {{V::Type, kProgram}, {V::Check}, {V::UploadFails}}, true, true, false,
         "прог_0001.txt"},
        {"no board answers", {{V::Type, kProgram}, {V::Check}, {V::NoBoard}}, true, true, false, "прог_0001.txt",
         UploadCheck::NoLink},
        {"another board on the port", {{V::Type, kProgram}, {V::Check}, {V::Upload}, {V::OtherBoard}}, true,
         true, false, "прог_0001.txt"},
        {"opened", {{V::Type, kProgram2}, {V::Check}, {V::Open, kProgram}}, false, false, false, "a.txt"},
        {"opened from UTF-8", {{V::OpenUtf8, kProgram}}, true, false, false, "a.txt"},
        {"opened, checked, saved", {{V::Open, kProgram}, {V::Check}, {V::Save}}, false, true, false, "b.txt"},
        {"saved, then edited", {{V::Type, kProgram}, {V::Save}, {V::Type, kProgram2}}, true, false, false,
         "b.txt"},
        {"UTF-8 saved", {{V::OpenUtf8, kProgram}, {V::Save}}, false, false, false, "b.txt"},
        {"uploaded, new", {{V::Open, kProgram}, {V::Check}, {V::Upload}, {V::New}}, false, false, false,
         "прог_0001.txt"},
        // An example is new work that no file holds: unsaved as it stands, until it is saved.
        {"an example over an uploaded file", {{V::Open, kProgram2}, {V::Check}, {V::Upload}, {V::Example, kProgram}},
         true, false, false, "пример: Мигалка"},
        {"an example, checked, uploaded", {{V::Example, kProgram}, {V::Check}, {V::Upload}}, true, true, true,
         "пример: Мигалка"},
        {"an example, edited and edited back", {{V::Example, kProgram}, {V::Type, kProgram2}, {V::Type, kProgram}},
         true, false, false, "пример: Мигалка"},
        {"an example, saved", {{V::Example, kProgram}, {V::Save}}, false, false, false, "b.txt"},
        {"an example, then new", {{V::Example, kProgram}, {V::New}}, false, false, false, "прог_0001.txt"},
        {"an example, then a file", {{V::Example, kProgram}, {V::Open, kProgram2}}, false, false, false, "a.txt"},
    };
    for (const auto& row : rows) {
        View view;
        for (const View::Step& step : row.steps) view.Run(step);
        EXPECT_EQ(view.document.Unsaved(view.screen), row.unsaved) << row.sequence;
        EXPECT_EQ(view.document.HasImageOf(view.screen), row.image) << row.sequence;
        EXPECT_EQ(view.document.IsUploaded(), row.uploaded) << row.sequence;
        EXPECT_EQ(view.document.Name(), row.name) << row.sequence;
        EXPECT_EQ(view.lastUploadCheck, row.upload) << row.sequence;
        // The rule the document keeps: no image of any other text survives.
        if (!row.image) {
            EXPECT_EQ(view.document.CheckUpload(view.screen), UploadCheck::NotChecked) << row.sequence;
            EXPECT_EQ(view.program->imageWordCount, 0) << row.sequence;
        }
    }
}

// What closing or replacing the text would lose: unsaved work, but not an example as it was opened,
// which the examples' folder still holds (unsaved as it stands all the same: Save asks for a file).
TEST(ProgramDocument, AnExampleAsOpenedIsNoWorkToLose) {
    using V = View;
    const struct {
        const char* sequence;
        std::vector<View::Step> steps;
        bool workToLose;
    } rows[] = {
        {"start", {}, false},
        {"typed", {{V::Type, kProgram}}, true},
        {"opened from UTF-8", {{V::OpenUtf8, kProgram}}, true},
        {"an example", {{V::Example, kProgram}}, false},
        {"an example, checked and uploaded", {{V::Example, kProgram}, {V::Check}, {V::Upload}}, false},
        {"an example, edited", {{V::Example, kProgram}, {V::Type, kProgram2}}, true},
        {"an example, edited and edited back", {{V::Example, kProgram}, {V::Type, kProgram2}, {V::Type, kProgram}},
         false},
    };
    for (const auto& row : rows) {
        View view;
        for (const View::Step& step : row.steps) view.Run(step);
        EXPECT_EQ(view.document.HasWorkToLose(view.screen), row.workToLose) << row.sequence;
    }
}

// The change test answers once per change, and the check's own text is no change.
TEST(ProgramDocument, TheChangeTestSeesEachChangeOnce) {
    View view;
    view.Run({View::Type, kProgram});
    EXPECT_TRUE(view.document.TextChanged(view.screen));
    EXPECT_FALSE(view.document.TextChanged(view.screen));
    view.Run({View::Type, kProgram2});
    view.Run({View::Check}); // typed before the check: the check read it
    EXPECT_FALSE(view.document.TextChanged(view.screen));
    EXPECT_TRUE(view.document.HasImageOf(view.screen));
}

// Before an upload the image is judged first; the link (and whatever brings the board to loading) only
// when the image is ready.
TEST(ProgramDocument, TheLinkIsAskedOnlyForAReadyImage) {
    for (const bool checked : {false, true}) {
        View view;
        view.Run({View::Type, kProgram});
        if (checked) view.Run({View::Check});
        int asked = 0;
        const UploadCheck result = view.document.CheckUpload(view.screen, [&] {
            ++asked;
            return false;
        });
        EXPECT_EQ(result, checked ? UploadCheck::NoLink : UploadCheck::NotChecked) << checked;
        EXPECT_EQ(asked, checked ? 1 : 0) << checked;
        EXPECT_EQ(view.document.CheckUpload(view.screen),
                  checked ? UploadCheck::Ready : UploadCheck::NotChecked) << checked;
    }
}

// The dialogs cross over: Open proposes the file last saved and looks in the folder of the one last
// opened; Save proposes the file the text belongs to. A path is taken when its dialog chose it, even
// if reading or writing it then fails.
TEST(ProgramDocument, TheNamesTheFileDialogsPropose) {
    View view;
    EXPECT_EQ(view.document.OpenFileName(), "/programs/прог_0001.txt");
    EXPECT_EQ(view.document.SaveFileName(), "/programs/прог_0001.txt");
    EXPECT_EQ(view.document.SaveProposal(), "/programs/прог_0001.txt");
    view.Run({View::Open, kProgram});
    view.Run({View::Save});
    EXPECT_EQ(view.document.OpenFileName(), "/p/a.txt");
    EXPECT_EQ(view.document.SaveFileName(), "/p/b.txt");
    EXPECT_EQ(view.document.SaveProposal(), "/p/b.txt");
    EXPECT_EQ(view.document.PrintName(), "/p/b.txt");

    view.document.OpenChosen("/p/missing.txt"); // cannot be read
    EXPECT_EQ(view.document.OpenFileName(), "/p/missing.txt");
    EXPECT_EQ(view.document.SaveProposal(), "/p/b.txt");
    EXPECT_EQ(view.document.PrintName(), "/p/b.txt");

    view.Run({View::New});
    EXPECT_FALSE(view.document.HasFile());
    EXPECT_EQ(view.document.SaveProposal(), "/programs/прог_0001.txt");
    EXPECT_EQ(view.document.SaveFileName(), "/p/b.txt") << "New forgets no name";

    // An example proposes what a new program does, never a file of its own, even after a file.
    view.Run({View::Open, kProgram});
    view.Run({View::Example, kProgram2});
    EXPECT_FALSE(view.document.HasFile());
    EXPECT_EQ(view.document.SaveProposal(), "/programs/прог_0001.txt");
    EXPECT_EQ(view.document.OpenFileName(), "/p/a.txt");
}

class Folder : public ::testing::Test {
  protected:
    void SetUp() override {
        path_ = fs::temp_directory_path() / ("quorvel-document-" + std::to_string(::getpid()));
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    void TearDown() override { fs::remove_all(path_); }
    std::string Path(const std::string& name) const { return (path_ / name).string(); }
    std::string Bytes(const std::string& name) const {
        std::ifstream in(Path(name), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    void Write(const std::string& name, const std::string& bytes) const {
        std::ofstream(Path(name), std::ios::binary) << bytes;
    }
    bool Exists(const std::string& name) const { return fs::exists(Path(name)); }

    fs::path path_;
};

using Recovery = Folder;

// The recovery file holds the text in UTF-8 with CR LF, and its file's path beside it; it is written
// only while the text is unsaved, and reads back as it was written.
TEST_F(Recovery, WrittenWhileUnsavedAndReadBackAsItWas) {
    CheckedProgram program;
    ProgramDocument document(program, Path(""), Path(""));
    const std::string text = "порт_1 = вкл\n// ключ — €, ☺\nпауза";
    document.Start("");
    EXPECT_EQ(document.KeepRecovery(""), "") << "nothing unsaved";
    EXPECT_FALSE(Exists(kRecoveryFileName));

    document.OpenChosen(Path("мигалка.txt"));
    document.Opened("порт_1 = вкл", false);
    EXPECT_EQ(document.KeepRecovery(text), Path(kRecoveryFileName));
    EXPECT_EQ(Bytes(kRecoveryFileName), "порт_1 = вкл\r\n// ключ — €, ☺\r\nпауза\r\n");
    EXPECT_EQ(Bytes(kRecoveryNameFileName), Path("мигалка.txt"));

    CheckedProgram nextProgram;
    ProgramDocument next(nextProgram, Path(""), Path(""));
    next.Start("");
    const std::optional<RecoveredWork> work = next.ReadRecovery();
    ASSERT_TRUE(work);
    EXPECT_EQ(work->text, text);
    EXPECT_EQ(work->file, Path("мигалка.txt"));
    next.Recovered(*work);
    EXPECT_EQ(next.Name(), "мигалка.txt");
    EXPECT_EQ(next.SaveProposal(), Path("мигалка.txt"));
    EXPECT_EQ(next.OpenFileName(), Path("мигалка.txt"));
    EXPECT_TRUE(next.Unsaved(work->text));
    next.RemoveRecovery();
    EXPECT_FALSE(Exists(kRecoveryFileName));
    EXPECT_FALSE(Exists(kRecoveryNameFileName));
    EXPECT_FALSE(next.ReadRecovery());
}

// A new program's recovery file has no name beside it, whatever an earlier one left; New, Open and
// Save take the recovery file away; a document without a recovery folder keeps none.
TEST_F(Recovery, ANameNeverOutlivesItsTextAndAcceptedWorkRemovesIt) {
    CheckedProgram program;
    ProgramDocument document(program, Path(""), Path(""));
    document.Start("");
    Write(kRecoveryNameFileName, Path("old.txt"));
    ASSERT_FALSE(document.KeepRecovery("А=1").empty());
    EXPECT_FALSE(Exists(kRecoveryNameFileName));
    EXPECT_EQ(document.ReadRecovery()->file, "");

    const struct {
        const char* accepted;
        void (*accept)(ProgramDocument&);
    } rows[] = {
        {"new", [](ProgramDocument& d) { d.MadeNew("x"); }},
        {"open", [](ProgramDocument& d) { d.Opened("x", false); }},
        {"save", [](ProgramDocument& d) { d.Saved("x"); }},
        {"example", [](ProgramDocument& d) { d.OpenedExample("x", "Мигалка"); }},
    };
    for (const auto& row : rows) {
        document.OpenChosen(Path("a.txt"));
        document.Opened("", false);
        ASSERT_FALSE(document.KeepRecovery("А=1").empty()) << row.accepted;
        ASSERT_TRUE(Exists(kRecoveryNameFileName)) << row.accepted;
        row.accept(document);
        EXPECT_FALSE(Exists(kRecoveryFileName)) << row.accepted;
        EXPECT_FALSE(Exists(kRecoveryNameFileName)) << row.accepted;
    }
    // An example as it was opened is nothing to lose, so nothing to offer back; edited, it is kept as
    // new work.
    EXPECT_TRUE(document.KeepRecovery("x").empty());
    EXPECT_FALSE(Exists(kRecoveryFileName));
    EXPECT_FALSE(document.KeepRecovery("x2").empty());
    EXPECT_FALSE(Exists(kRecoveryNameFileName));

    ProgramDocument without(program);
    without.Start("");
    EXPECT_EQ(without.KeepRecovery("А=1"), "");
    EXPECT_FALSE(without.ReadRecovery());
}

// ---------------------------------------------------------------------------------------------------
// Program files

// The one splitter: a file's lines drop one CR before each LF and a final LF adds none; the editor's
// lines keep a CR and a final LF leaves an empty line.
TEST(ProgramLines, FileAndEditorLineEnds) {
    using Lines = std::vector<std::string>;
    const struct {
        std::string text;
        Lines file, editor;
    } rows[] = {
        {"", {}, {""}},
        {"\n", {""}, {"", ""}},
        {"a", {"a"}, {"a"}},
        {"a\n", {"a"}, {"a", ""}},
        {"a\r\nb", {"a", "b"}, {"a\r", "b"}},
        {"a\r\r\n\nb\r", {"a\r", "", "b\r"}, {"a\r\r", "", "b\r"}},
        {"a\rb", {"a\rb"}, {"a\rb"}},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(SplitProgramLines(row.text), row.file) << testing::PrintToString(row.text);
        EXPECT_EQ(SplitEditorLines(row.text), row.editor) << testing::PrintToString(row.text);
    }
}

// A file's text as the editor shows it, and its lines as the check reads them, whichever its encoding.
TEST(ProgramFiles, BytesToTextAndLines) {
    const struct {
        std::string bytes;
        FileEncoding encoding;
        bool utf8;
        std::string text;
    } rows[] = {
        {"\xEF\xE0\xF3\xE7\xE0\r\n\r\n\x98", FileEncoding::Detect, false, "пауза\n\n\xC2\x98"},
        {"пауза\n", FileEncoding::Detect, true, "пауза"},
        {"\xEF\xBB\xBFпауза", FileEncoding::Detect, true, "пауза"},
        {"pause\r\n", FileEncoding::Detect, false, "pause"},
        {"пауза", FileEncoding::Cp1251, false, {}}, // UTF-8 bytes taken for CP1251, as --cp1251 says
    };
    for (const auto& row : rows) {
        const ProgramFile file = ProgramFile::FromBytes(row.bytes, row.encoding);
        EXPECT_EQ(file.utf8, row.utf8) << testing::PrintToString(row.bytes);
        if (row.encoding == FileEncoding::Detect) {
            EXPECT_EQ(file.Text(), row.text) << testing::PrintToString(row.bytes);
        }
        // The check reads the same lines from the file and from the text the editor shows.
        const ProgramSource fromFile = file.Source(), fromText = ProgramSource::FromEditorText(file.Text());
        ASSERT_EQ(fromFile.LineCount(), fromText.LineCount()) << testing::PrintToString(row.bytes);
        for (std::size_t i = 0; i < fromFile.LineCount(); ++i)
            EXPECT_EQ(fromFile.Bytes(i), fromText.Bytes(i)) << testing::PrintToString(row.bytes);
    }
    EXPECT_EQ(EncodeProgramFile({"пауза", "", "А=1"}).bytes, "\xEF\xE0\xF3\xE7\xE0\r\n\r\n\xC0=1\r\n");
    const EncodedProgramFile refused = EncodeProgramFile({"пауза", "А=1 ☺"});
    EXPECT_EQ(refused.invalidLine, 2u);
    EXPECT_EQ(refused.bytes, "");
}

using FileReading = Folder;

TEST_F(FileReading, TheLimitAndWhatCannotBeRead) {
    Write("at-limit.txt", std::string(kMaxProgramFileBytes, '\n'));
    Write("over-limit.txt", std::string(kMaxProgramFileBytes + 1, ' '));
    const struct {
        std::string path;
        FileReadStatus status;
        int error = 0;
    } rows[] = {
        {Path("at-limit.txt"), FileReadStatus::Read},
        {Path("over-limit.txt"), FileReadStatus::TooLarge},
        {"/dev/zero", FileReadStatus::TooLarge},
        {Path("missing.txt"), FileReadStatus::Failed, ENOENT},
        {Path(""), FileReadStatus::Failed, EISDIR},
    };
    for (const auto& row : rows) {
        const ProgramFileRead read = ReadProgramFile(row.path, FileEncoding::Detect);
        EXPECT_EQ(read.status, row.status) << row.path;
        if (row.status == FileReadStatus::Failed) {
            EXPECT_EQ(read.error, row.error) << row.path;
        }
    }
    EXPECT_EQ(ReadProgramFile(Path("at-limit.txt"), FileEncoding::Detect).file.lines.size(),
              kMaxProgramFileBytes);
}

} // namespace
} // namespace quorvel::test
