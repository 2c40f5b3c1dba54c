/*
 * Puts the editor's program on the clipboard as a web link, together with the task when there is
 * one. The button's state and tooltip follow the web address in the settings, which Update reads
 * only when called, so a changed address needs another call to show. Share encodes the lines,
 * checks the result and builds the link; a refusal and a success are both shown and announced.
 */
#include "ui/share_command.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTextBlock>
#include <QToolButton>

#include "document/program_file.h"
#include "document/share_link.h"
#include "document/share_zlib.h"
#include "language/compiled_command.h"
#include "platform/program_directory.h"
#include "settings/settings.h"
#include "ui/program_editor.h"
#include "ui/qstring_utf8.h"
#include "ui/style.h"
#include "view/share_texts.h"

namespace quorvel {

ShareCommand::ShareCommand(Wiring wiring) : w(std::move(wiring)) {
    w.button.setAccessibleName(ToQString(kShareCaption));
    Update();
}

void ShareCommand::Update() {
    const bool known = !iniFileData.webAddress.empty();
    w.button.setEnabled(known);
    w.button.setToolTip(
        ToQString(known ? std::string(kShareHint) : ShareNeedsAddress(w.settingsDirectory + kIniFileName)));
    w.button.setAccessibleDescription(w.button.toolTip());
}

void ShareCommand::Share() {
    // Update looks only at the address, so console mode is tested here; either case returns
    // silently.
    if (w.consoleMode() || iniFileData.webAddress.empty()) return;
    // The editor's lines as Save takes them.
    std::vector<std::string> lines;
    for (QTextBlock block = w.editor.document()->begin(); block.isValid(); block = block.next())
        lines.push_back(block.text().toStdString());
    EncodedProgramFile encoded = EncodeProgramFile(lines);
    // The limit applies to the encoded bytes, not to the finished link, and exactly
    // kMaxSharedBytes still passes.
    if (encoded.invalidLine != 0 || encoded.bytes.size() > kMaxSharedBytes) {
        const QString text = encoded.invalidLine != 0
                                 ? QString::asprintf("[стр.%3i] ", static_cast<int>(encoded.invalidLine)) +
                                       ToQString(kInvalidCharacterText)
                                 : ToQString(kShareTooLarge);
        w.message(text, colour::clRed);
        w.announce(text);
        return;
    }
    const std::optional<std::string>& task = w.taskFile();
    const std::string link =
        LinkWith(iniFileData.webAddress, MakeShareFragment({std::move(encoded.bytes), task}));
    // Reached only past both checks, so a refusal leaves the clipboard as it was.
    QGuiApplication::clipboard()->setText(QString::fromStdString(link));
    const QString said = ToQString(task ? kShareCopiedWithTask : kShareCopied);
    w.message(said, colour::clBlue);
    w.announce(said);
}

} // namespace quorvel
