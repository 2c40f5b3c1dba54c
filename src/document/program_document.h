// ProgramDocument: the program's text as the program keeps track of it, apart from any view. It holds
// the text as the change test last saw it, as the last check read it (the checked image stands for
// it) and as it was last opened, saved or made new (the unsaved mark and the save questions go by it);
// the file the text belongs to and the names the file dialogs propose; whether the board holds the
// image of this text; and the recovery file that keeps unsaved work. Texts are UTF-8.
//
// The rule "the checked image belongs to this text" is kept here: every event that gives the view a
// new text, or finds that its text changed, voids the image. The view tells the document what happened
// (New, Open, Save, a check, the change test, an upload) and shows what it answers.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "language/program_check.h"

namespace quorvel {

// The program files' default name, in the program files' folder.
inline constexpr const char* kDefaultProgramName = "прог_0001.txt";
// An example is known by its title after this, until it is saved.
inline constexpr const char* kExampleNamePrefix = "пример: ";
// Where an unsaved program is kept when the program is stopped by a signal or dies: beside the settings.
inline constexpr const char* kRecoveryFileName = "Quorvel.recovered.txt";
// Beside it: the path of the file that text belongs to, when it has one.
inline constexpr const char* kRecoveryNameFileName = "Quorvel.recovered.name";

// What the checks before an upload found.
enum class UploadCheck {
    Ready,
    NotChecked, // no checked image of this text, or one without a word (comments alone pass the check)
    NoLink,     // the board does not answer
};

// The work a recovery file holds: its text (LF between lines) and the file it belongs to (empty for a
// new program).
struct RecoveredWork {
    std::string text;
    std::string file;
};

class ProgramDocument {
  public:
    // program: the checked image, kept by whoever sends it to the board; it outlives the document.
    // programsFolder (ending with '/'): where the default program file is. recoveryFolder: where the
    // recovery file is; none, no recovery file is kept.
    explicit ProgramDocument(CheckedProgram& program, std::string programsFolder = {},
                             std::optional<std::string> recoveryFolder = std::nullopt);

    // The text the view starts with: nothing unsaved, no change to see, no checked image.
    void Start(std::string_view text);

    // --- The file commands.
    // New: the new text is on the screen.
    void MadeNew(std::string_view text);
    // Open's dialog chose a path: it is taken even when the file then cannot be read.
    void OpenChosen(std::string path) { openFileName_ = std::move(path); }
    // The chosen file's text is on the screen; notInFileForm: it was not in the program files' form
    // (UTF-8), so Save has something to write.
    void Opened(std::string_view text, bool notInFileForm);
    // Save's dialog chose a path: it is taken even when the file then cannot be written.
    void SaveChosen(std::string path) { saveFileName_ = std::move(path); }
    // The text is in the chosen file now.
    void Saved(std::string_view text);
    // An example's text is on the screen: new work that no file holds, so it stays unsaved until
    // saved, and Save asks for a file as for a new program (the example's own file is never proposed).
    void OpenedExample(std::string_view text, std::string title);

    // --- The check and the change test.
    // The check of this text: the image stands for it from now on (when it passed).
    CheckMessage Check(std::string_view text);
    // The change test: true when the text differs from the one it last saw; the image is void then.
    bool TextChanged(std::string_view text);
    // No checked image from now on, until the next check.
    void Invalidate() { program_.imageWordCount = 0; }
    bool HasImageOf(std::string_view text) const {
        return program_.imageWordCount != 0 && text == checkedText_;
    }

    // --- The upload.
    // The checks before an upload, in their order: an image of this very text that holds a word; then,
    // when given, linkUp, which may first bring the board to a state to load (a running program back
    // to its initial state) and says whether the board answers. Without it the upload's own query
    // finds out.
    UploadCheck CheckUpload(std::string_view text, const std::function<bool()>& linkUp = {});
    // The upload ended: the board holds the image of this text if it loaded and the text is still the
    // one checked (a failed upload may have left anything in the board's memory).
    void UploadEnded(bool loaded, std::string_view text) { uploaded_ = loaded && text == checkedText_; }
    // The text was edited, or another board answers on the port: the board holds no image of it.
    void Edited() { uploaded_ = false; }
    void BoardChanged() { uploaded_ = false; }
    bool IsUploaded() const { return uploaded_; }

    // --- What the view shows and proposes.
    // The text differs from the one last opened, saved or made new (or its file is not in the program
    // files' form, or it is an example not saved yet).
    bool Unsaved(std::string_view text) const {
        return fileNotInFileForm_ || !example_.empty() || text != savedText_;
    }
    // Whether replacing or closing the text loses anything: unsaved work, but not an example as it was
    // opened, which is in the examples' folder still (asking about it only teaches to say no).
    bool HasWorkToLose(std::string_view text) const { return fileNotInFileForm_ || text != savedText_; }
    bool HasFile() const { return !file_.empty(); }
    const std::string& File() const { return file_; }
    // The name the program is known by: its file's, the example's ("пример: <title>") until it is
    // saved, or the default name while it has neither.
    std::string Name() const;
    std::string DefaultPath() const { return programsFolder_ + kDefaultProgramName; }
    // Save proposes the file the text came from, or the default name for a program that has none.
    std::string SaveProposal() const { return file_.empty() ? DefaultPath() : file_; }
    // The file last opened (Open takes its folder from it) and last saved (Open proposes it).
    const std::string& OpenFileName() const { return openFileName_; }
    const std::string& SaveFileName() const { return saveFileName_; }
    // The file last opened or saved, named in the printout's header.
    const std::string& PrintName() const { return printName_; }

    // --- The recovery file.
    std::string RecoveryPath() const;
    std::string RecoveryNamePath() const;
    // While the text has unsaved changes: writes it to the recovery file (UTF-8, CR LF) and the name of
    // its file beside it. The path written; empty when nothing was unsaved or it could not be written.
    std::string KeepRecovery(std::string_view text) const;
    // The work is in its file now, or was given up on purpose.
    void RemoveRecovery() const;
    // What a recovery file left by an earlier run holds; nothing when there is none.
    std::optional<RecoveredWork> ReadRecovery() const;
    // The recovered text is on the screen: unsaved work on its file (or new work without one), its
    // image not checked; Save proposes that file, as after opening it.
    void Recovered(const RecoveredWork& work);

  private:
    void AcceptAsSaved(std::string_view text, std::string file);

    CheckedProgram& program_;
    std::string programsFolder_;
    std::optional<std::string> recoveryFolder_;
    std::string knownText_, checkedText_, savedText_;
    std::string file_; // the file the text belongs to; empty for a new program
    bool fileNotInFileForm_ = false;
    std::string example_; // the title of the example on the screen, while it is not saved
    std::string openFileName_, saveFileName_, printName_;
    bool uploaded_ = false;
};

} // namespace quorvel
