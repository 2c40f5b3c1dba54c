// The settings store and the ini file under it, in a directory of their own.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "full_disk.h"
#include "platform/durable_file.h"
#include "platform/ini_file.h"
#include "settings/settings.h"

namespace quorvel {
namespace {

namespace fs = std::filesystem;

std::string ReadFile(const std::string& path);

class SettingsStore : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("quorvel-settings-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        SetSettings(INI_FILE_DATA{});
    }
    void TearDown() override { fs::remove_all(dir_); }

    static void SetPort(const std::string& name) {
        INI_FILE_DATA settings = iniFileData;
        settings.portName      = name;
        SetSettings(settings);
    }
    std::string Dir() const { return dir_.string() + "/"; }
    std::string Ini() const { return Dir() + kIniFileName; }
    std::string Read() const {
        std::ifstream in(Ini(), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    void Write(const std::string& text) {
        fs::remove(Ini());
        std::ofstream(Ini(), std::ios::binary) << text;
    }
    bool ReadOnly() const {
        struct stat st {};
        ::stat(Ini().c_str(), &st);
        return (st.st_mode & 0222) == 0;
    }

    fs::path dir_;
};

TEST_F(SettingsStore, FirstRunCreatesAnEmptyFileOnTheVirtualBoardThenFirstSaveWritesAllKeysInOrder) {
    LoadSettings(Dir());
    ASSERT_TRUE(fs::exists(Ini()));
    EXPECT_EQ(Read(), "");
    EXPECT_TRUE(ReadOnly());
    EXPECT_EQ(iniFileData.portName, "VIRTUAL");
    EXPECT_EQ(iniFileData.bgColor, 0);
    EXPECT_EQ(iniFileData.txtColor, 4);
    EXPECT_EQ(iniFileData.pcbName, "QUORVEL");

    ASSERT_TRUE(SaveSettings(Dir()));
    EXPECT_TRUE(ReadOnly());
    EXPECT_EQ(Read(), "[EDIT]\r\nBG_COLOR=0\r\nTXT_COLOR=4\r\nTXT_SIZE=0\r\nTXT_FONT=0\r\nVAL1=0\r\nVAL2=0\r\nHIGHLIGHT=1\r\nTXT_ZOOM=100\r\nFOLLOW_RUN=1\r\n"
                      "[PCB]\r\nPCB_NAME=QUORVEL\r\nPCB_VER=1\r\nSOFT_VER=1\r\n"
                      "[LINK]\r\nPORT_NAME=VIRTUAL\r\nPORT_SPEED=57600\r\n"
                      "[WEB]\r\nADDRESS=\r\n");
}

// The virtual board only while nothing has been saved: also when the settings dialog reads the empty
// file again during the first run; never in place of a file that says anything.
TEST_F(SettingsStore, ThePortOfAFirstRun) {
    const struct {
        const char* file; // nothing: no file
        const char* port;
    } rows[] = {
        {nullptr,                                 "VIRTUAL"},
        {"",                                      "VIRTUAL"},
        {"[EDIT]\r\nBG_COLOR=1\r\n",              "COM1"},
        {"[LINK]\r\nPORT_NAME=ttyUSB0\r\n",        "ttyUSB0"},
    };
    for (const auto& row : rows) {
        fs::remove(Ini());
        if (row.file) Write(row.file);
        LoadSettings(Dir());
        EXPECT_EQ(iniFileData.portName, row.port) << (row.file ? "file: " + std::string(row.file) : "no file");
        EXPECT_EQ(iniFileData.txtColor, 4);
    }
}

TEST_F(SettingsStore, ReadingIntegersAndCarriedValues) {
    Write("; hand-edited\r\n[link]\r\nport_name =  /dev/ttyUSB0  \r\nPORT_SPEED=115200\r\n"
          "[Edit]\nTXT_COLOR=65539\nBG_COLOR=0x1\nTXT_SIZE=$1F\nTXT_FONT=-2\nVAL1=12abc\nVAL2=65535\n"
          "[PCB]\nPCB_NAME=\xCF\xEB\xE0\xF2\xE0 \xEA\xEB\xE0\xF1\xF1\xE0 3\nPCB_VER=99999999999\n"); // CP1251
    LoadSettings(Dir());
    const INI_FILE_DATA& s = iniFileData;
    EXPECT_EQ(s.portName, "/dev/ttyUSB0");
    EXPECT_EQ(s.txtColor, 3);  // low 16 bits of 65539
    EXPECT_EQ(s.bgColor, 1);
    EXPECT_EQ(s.txtSize, 31);
    EXPECT_EQ(s.txtFont, -2);
    EXPECT_EQ(s.val1, 0);      // not an integer: the default
    EXPECT_EQ(s.val2, -1);
    EXPECT_EQ(s.pcbVer, 1);    // out of range: the default
    EXPECT_EQ(s.softVer, 1);   // missing: the default
    EXPECT_EQ(s.highlight, 1); // a file from before the key: highlighting on
    EXPECT_EQ(s.webAddress, ""); // a file from before the section: no page to link to
    // The file was CP1251; the record holds UTF-8.
    EXPECT_EQ(s.pcbName, "\xD0\x9F\xD0\xBB\xD0\xB0\xD1\x82\xD0\xB0 \xD0\xBA\xD0\xBB\xD0\xB0\xD1\x81\xD1\x81\xD0\xB0 3");

    ASSERT_TRUE(SaveSettings(Dir()));
    const std::string text = Read();
    // Existing keys replaced in place, the missing key added at the end of its section, names kept.
    EXPECT_NE(text.find("[link]\r\nPORT_NAME=/dev/ttyUSB0\r\nPORT_SPEED=115200\r\n[Edit]"), std::string::npos) << text;
    EXPECT_NE(text.find("PCB_VER=1\r\nSOFT_VER=1\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("VAL2=-1\r\nHIGHLIGHT=1\r\nTXT_ZOOM=100\r\nFOLLOW_RUN=1\r\n[PCB]"), std::string::npos) << text;
    EXPECT_NE(text.find("PCB_NAME=\xCF\xEB\xE0\xF2\xE0 \xEA\xEB\xE0\xF1\xF1\xE0 3"), std::string::npos);
    EXPECT_EQ(text.rfind("; hand-edited", 0), 0u);
}

// Each field: its default, then the school's preset, then the user's file, unless the preset locks
// the key, when the preset's value holds whatever the user's file says.
TEST_F(SettingsStore, PresetThenUserThenLock) {
    const struct {
        const char* preset; // the classroom preset's text; nothing: no preset file
        const char* user;
        const char* port;
        int bg;
        int test;
        bool portLocked;
    } rows[] = {
        {nullptr, "[LINK]\nPORT_NAME=ttyUSB1\n", "ttyUSB1", 0, 0, false},
        {"[LINK]\nPORT_NAME=ttyACM0\n[EDIT]\nBG_COLOR=2\n", "[EDIT]\nTXT_COLOR=1\n", "ttyACM0", 2, 0, false},
        {"[LINK]\nPORT_NAME=ttyACM0\n", "[LINK]\nPORT_NAME=ttyUSB1\n", "ttyUSB1", 0, 0, false},
        {"[LINK]\nPORT_NAME=ttyACM0\n[LOCK]\nPORT_NAME=1\n", "[LINK]\nPORT_NAME=ttyUSB1\n", "ttyACM0", 0, 0, true},
        // A lock names the key in any case; a lock of 0 is no lock.
        {"[LINK]\nPORT_NAME=ttyACM0\n[lock]\nport_name=1\nBG_COLOR=0\n[EDIT]\nBG_COLOR=2\n",
         "[LINK]\nPORT_NAME=ttyUSB1\n[EDIT]\nBG_COLOR=1\n", "ttyACM0", 1, 0, true},
        // A locked key the preset leaves out is fixed at the default.
        {"[LOCK]\nPORT_NAME=1\n", "[LINK]\nPORT_NAME=ttyUSB1\n", "COM1", 0, 0, true},
        // On a first run the preset's port comes before the virtual board.
        {"[LINK]\nPORT_NAME=ttyACM0\n", "", "ttyACM0", 0, 0, false},
        {"[LOCK]\nBG_COLOR=1\n", "", "VIRTUAL", 0, 0, false},
        // The test: a school's preset turns it on; locked, the pupil's file cannot turn it off.
        {"[CLASS]\nTEST=1\n", "[LINK]\nPORT_NAME=x\n", "x", 0, 1, false},
        {"[CLASS]\nTEST=1\n[LOCK]\nTEST=1\n", "[CLASS]\nTEST=0\n", "COM1", 0, 1, false},
        {nullptr, "[CLASS]\nTEST=1\n", "COM1", 0, 1, false},
    };
    const std::string preset = dir_.string() + "/preset.ini";
    for (const auto& row : rows) {
        fs::remove(preset);
        if (row.preset) std::ofstream(preset, std::ios::binary) << row.preset;
        Write(row.user);
        LoadSettings(Dir(), preset);
        const std::string what = std::string("preset: ") + (row.preset ? row.preset : "none") + " user: " + row.user;
        EXPECT_EQ(iniFileData.portName, row.port) << what;
        EXPECT_EQ(iniFileData.bgColor, row.bg) << what;
        EXPECT_EQ(iniFileData.test, row.test) << what;
        EXPECT_EQ(SettingLocked("PORT_NAME"), row.portLocked) << what;
    }
}

// A locked key is not the user's to keep: the save leaves it out of the file (or as the file had it),
// and writes every other key as before.
TEST_F(SettingsStore, LockedKeysAreNotWritten) {
    const std::string preset = dir_.string() + "/preset.ini";
    std::ofstream(preset, std::ios::binary) << "[LINK]\nPORT_NAME=ttyACM0\n[EDIT]\nBG_COLOR=2\n"
                                               "[LOCK]\nPORT_NAME=1\nBG_COLOR=1\n";
    const std::string presetBefore = ReadFile(preset);
    Write("[LINK]\r\nPORT_NAME=ttyUSB1\r\n");
    LoadSettings(Dir(), preset);
    ASSERT_EQ(iniFileData.portName, "ttyACM0");
    INI_FILE_DATA changed = iniFileData;
    changed.portName      = "COM9";
    changed.bgColor       = 1;
    changed.txtColor      = 3;
    SetSettings(changed);
    ASSERT_TRUE(SaveSettings(Dir()));
    const std::string text = Read();
    EXPECT_NE(text.find("PORT_NAME=ttyUSB1\r\n"), std::string::npos) << text; // as the file had it
    EXPECT_EQ(text.find("COM9"), std::string::npos) << text;
    EXPECT_EQ(text.find("BG_COLOR"), std::string::npos) << text;
    EXPECT_NE(text.find("TXT_COLOR=3\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("PORT_SPEED=57600\r\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("TEST"), std::string::npos) << "the school's switch copied into the pupil's file";
    EXPECT_EQ(ReadFile(preset), presetBefore);
    // Without the preset the next run has the pupil's own values back.
    LoadSettings(Dir());
    EXPECT_EQ(iniFileData.portName, "ttyUSB1");
    EXPECT_FALSE(SettingLocked("PORT_NAME"));
}

TEST_F(SettingsStore, ThePagesAddressIsKeptAsWritten) {
    Write("[web]\r\naddress =  https://school.example/quorvel/?class=5\r\n");
    LoadSettings(Dir());
    EXPECT_EQ(iniFileData.webAddress, "https://school.example/quorvel/?class=5");
    ASSERT_TRUE(SaveSettings(Dir()));
    EXPECT_NE(Read().find("[web]\r\nADDRESS=https://school.example/quorvel/?class=5\r\n"), std::string::npos) << Read();
}

// The pupil's name: in [PUPIL] only once one was given (then also when it is cleared), CP1251 in the
// file, UTF-8 in the record.
TEST_F(SettingsStore, ThePupilsNameOnceGiven) {
    LoadSettings(Dir());
    EXPECT_EQ(iniFileData.pupilName, "");
    ASSERT_TRUE(SaveSettings(Dir()));
    EXPECT_EQ(Read().find("[PUPIL]"), std::string::npos) << Read();

    INI_FILE_DATA named = iniFileData;
    named.pupilName     = "Ёлкина Ўля";
    SetSettings(named);
    ASSERT_TRUE(SaveSettings(Dir()));
    EXPECT_TRUE(Read().ends_with("[PUPIL]\r\nNAME=\xA8\xEB\xEA\xE8\xED\xE0 \xA1\xEB\xFF\r\n")) << Read();
    SetSettings(kDefaultSettings);
    LoadSettings(Dir());
    EXPECT_EQ(iniFileData.pupilName, "Ёлкина Ўля");

    named.pupilName = "";
    SetSettings(named);
    ASSERT_TRUE(SaveSettings(Dir()));
    EXPECT_TRUE(Read().ends_with("[PUPIL]\r\nNAME=\r\n")) << Read();
}

TEST_F(SettingsStore, AFailedWriteLeavesTheOldFile) {
    LoadSettings(Dir());
    ASSERT_TRUE(SaveSettings(Dir()));
    const std::string before = Read();
    // The temporary file cannot be made (something else stands in its place).
    fs::create_directory(Ini() + ".new");
    SetPort("COM4");
    std::string error;
    EXPECT_FALSE(SaveSettings(Dir(), &error));
    EXPECT_EQ(error, "Unable to write to " + Ini());
    EXPECT_EQ(Read(), before);
}

TEST_F(SettingsStore, AValueWithNoCp1251FormIsNotWritten) {
    LoadSettings(Dir());
    SetPort("порт ☺");
    EXPECT_FALSE(SaveSettings(Dir()));
    EXPECT_EQ(Read(), "");
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

mode_t ModeOf(const std::string& path) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st.st_mode & 07777;
}

// The settings file as a symbolic link: read through, written through to the file it names (which
// keeps its mode, apart from the read-only marking), and the link stays a link.
TEST_F(SettingsStore, ASymbolicLinkIsWrittenThroughAndStaysALink) {
    fs::create_directories(dir_ / "real");
    const struct {
        const char* what;
        std::string linkTo;     // what the link says (relative to the program directory, or absolute)
        std::string target;     // the file that ends up written
        bool exists;            // the target exists before the start
    } rows[] = {
        {"relative link", "real/a.ini", (dir_ / "real/a.ini").string(), true},
        {"absolute link", (dir_ / "real/b.ini").string(), (dir_ / "real/b.ini").string(), true},
        {"link to a link", "real/c-link", (dir_ / "real/c.ini").string(), true},
        {"dangling link", "real/d.ini", (dir_ / "real/d.ini").string(), false},
    };
    fs::create_symlink("c.ini", dir_ / "real/c-link");
    for (const auto& row : rows) {
        fs::remove(Ini());
        fs::create_symlink(row.linkTo, Ini());
        if (row.exists) {
            std::ofstream(row.target, std::ios::binary) << "[LINK]\r\nPORT_NAME=/dev/ttyS3\r\n";
            ::chmod(row.target.c_str(), 0640);
        }
        SetSettings(INI_FILE_DATA{});
        LoadSettings(Dir());
        EXPECT_EQ(iniFileData.portName, row.exists ? "/dev/ttyS3" : "COM1") << row.what;
        EXPECT_EQ(fs::exists(row.target), row.exists) << row.what << ": the start must not create the file";
        EXPECT_TRUE(fs::is_symlink(Ini())) << row.what;

        SetPort("/dev/ttyUSB1");
        ASSERT_TRUE(SaveSettings(Dir())) << row.what;
        EXPECT_TRUE(fs::is_symlink(Ini())) << row.what;
        EXPECT_EQ(fs::read_symlink(Ini()).string(), row.linkTo) << row.what;
        EXPECT_NE(ReadFile(row.target).find("PORT_NAME=/dev/ttyUSB1\r\n"), std::string::npos) << row.what;
        if (row.exists) EXPECT_EQ(ModeOf(row.target), 0440u) << row.what;
        else EXPECT_EQ(ModeOf(row.target) & 0222, 0u) << row.what;
        EXPECT_FALSE(fs::exists(row.target + ".new")) << row.what;
        EXPECT_FALSE(fs::exists(Ini() + ".new")) << row.what;
    }
}

// A directory where the settings file should be: reported, and left exactly as it was.
TEST_F(SettingsStore, ADirectoryInTheFilesPlaceIsReportedAndLeftAlone) {
    fs::create_directory(Ini());
    ::chmod(Ini().c_str(), 0755);
    LoadSettings(Dir());
    EXPECT_EQ(iniFileData.portName, "COM1");
    EXPECT_EQ(ModeOf(Ini()), 0755u);
    std::string error;
    EXPECT_FALSE(SaveSettings(Dir(), &error));
    EXPECT_EQ(error, "Unable to write to " + Ini());
    EXPECT_TRUE(fs::is_directory(Ini()));
    EXPECT_EQ(ModeOf(Ini()), 0755u);
    EXPECT_FALSE(SetReadOnly(Ini(), true));
    EXPECT_EQ(ModeOf(Ini()), 0755u);
    EXPECT_FALSE(fs::exists(Ini() + ".new"));
}

int FailingSync(int) {
    errno = EIO;
    return -1;
}

// A sync that fails, or a disk that is full: the save fails, the old file stays whole, and no
// temporary file is left behind.
TEST_F(SettingsStore, AFailedSyncOrAFullDiskKeepsTheOldFileAndLeavesNoTemporaryFile) {
    LoadSettings(Dir());
    ASSERT_TRUE(SaveSettings(Dir()));
    const std::string before = Read();
    SetPort("COM7");
    SetSyncCallForTesting(FailingSync);
    std::string error;
    EXPECT_FALSE(SaveSettings(Dir(), &error));
    SetSyncCallForTesting(nullptr);
    EXPECT_EQ(error, "Unable to write to " + Ini());
    EXPECT_EQ(Read(), before);
    EXPECT_FALSE(fs::exists(Ini() + ".new"));

    test::SmallDisk disk("ini");
    if (!disk.Mounted()) GTEST_SKIP() << "no tmpfs could be mounted (needs root)";
    const std::string full = disk.Path("") ;
    SetSettings(INI_FILE_DATA{});
    LoadSettings(full);
    ASSERT_TRUE(SaveSettings(full));
    const std::string old = ReadFile(full + kIniFileName);
    ASSERT_TRUE(disk.Fill());
    SetPort("COM8");
    EXPECT_FALSE(SaveSettings(full));
    EXPECT_EQ(ReadFile(full + kIniFileName), old);
    std::vector<std::string> names = disk.Names();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{kIniFileName, "filler"}));
}

// The durable write on its own: whatever fails, the file holds the old bytes or the new ones.
TEST_F(SettingsStore, DurableWriteKeepsTheModeAndRefusesWhatIsNoFile) {
    const std::string file = Dir() + "data";
    std::ofstream(file, std::ios::binary) << "old";
    ::chmod(file.c_str(), 0604);
    ASSERT_TRUE(WriteFileDurably(file, "new", ".tmp"));
    EXPECT_EQ(ReadFile(file), "new");
    EXPECT_EQ(ModeOf(file), 0604u);

    std::ofstream(file + ".tmp", std::ios::binary) << "left over from a crash";
    ASSERT_TRUE(WriteFileDurably(file, "newer", ".tmp"));
    EXPECT_EQ(ReadFile(file), "newer");
    EXPECT_FALSE(fs::exists(file + ".tmp"));

    std::string error;
    EXPECT_FALSE(WriteFileDurably(Dir() + "missing-dir/data", "x", ".tmp", &error));
    EXPECT_NE(error.find("No such file or directory"), std::string::npos) << error;
    fs::create_directory(Dir() + "dir");
    EXPECT_FALSE(WriteFileDurably(Dir() + "dir", "x", ".tmp", &error));
    EXPECT_NE(error.find("Is a directory"), std::string::npos) << error;
    EXPECT_TRUE(fs::is_directory(Dir() + "dir"));
}

TEST(EditorColors, Table) {
    EXPECT_EQ(EditorColorTable::Background(1), 0x000080u);
    EXPECT_EQ(EditorColorTable::Text(3), 0x0000FFu);
    EXPECT_EQ(EditorColorTable::Text(4), 0xFFFFFFu);
    EXPECT_FALSE(EditorColorTable::Background(3));
    EXPECT_FALSE(EditorColorTable::Background(7));
    EXPECT_FALSE(EditorColorTable::Text(-1));
}

} // namespace
} // namespace quorvel
