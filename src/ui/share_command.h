// "Поделиться": a link to the page (its address from [WEB] ADDRESS of the settings) that carries the
// editor's program, as Save would write it, and the open lesson task, copied to the clipboard. While no
// address is set the button is off and its hint says where to set it. Like the file commands it is the
// editor's: in the console it does nothing. Main thread only.
#pragma once

#include <QColor>
#include <QString>
#include <functional>
#include <optional>
#include <string>

class QToolButton;

namespace quorvel {

class ProgramEditor;

class ShareCommand {
  public:
    struct Wiring {
        QToolButton& button;
        ProgramEditor& editor;
        std::string settingsDirectory;                               // where Quorvel.ini is, for the hint
        std::function<const std::optional<std::string>&()> taskFile; // the open task's bytes
        std::function<bool()> consoleMode;
        std::function<void(const QString& text, const QColor& colour)> message;
        std::function<void(const QString& text)> announce;
    };

    explicit ShareCommand(Wiring wiring);

    // The settings may have changed: the button follows the address.
    void Update();
    void Share();

  private:
    Wiring w;
};

} // namespace quorvel
