#include "ui/dialogs.h"

#include <QApplication>
#include <QMessageBox>

#include "ui/style.h"

namespace quorvel {
namespace {

class WidgetDialogs final : public Dialogs {
public:
    void MessageBeep(BeepKind) override { QApplication::beep(); }
    void ShowMessage(const QString& text) override {
        QMessageBox::information(QApplication::activeWindow(), kAppTitle, text);
    }
    void ErrorBox(const QString& text) override {
        QMessageBox::critical(QApplication::activeWindow(), kAppTitle, text);
    }
    void Warning(const QString& caption, const QString& text) override {
        QMessageBox::warning(nullptr, caption, text);
    }
};

Dialogs* current = nullptr;

} // namespace

Dialogs& AppDialogs() {
    static WidgetDialogs real;
    return current ? *current : real;
}

void SetAppDialogs(Dialogs* dialogs) { current = dialogs; }

} // namespace quorvel
