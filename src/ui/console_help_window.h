// THelpConsolForm: the console help, a fixed text; it docks beside the main window like the command help.
#pragma once

#include <QWidget>

#include "ui/docking.h"

class QPlainTextEdit;
class QTimer;

namespace quorvel {

class THelpConsolForm : public QWidget {
    Q_OBJECT

  public:
    explicit THelpConsolForm(QWidget* mainForm);
    void Timer1Timer();
    void DockNow() { docker.DockNow(); }
    void SetPlacement(std::function<QRect()> where) { docker.SetPlacement(std::move(where)); }

    QPlainTextEdit* Memo1;
    QTimer* Timer1;

  protected:
    void resizeEvent(QResizeEvent* event) override; // the text wraps in a narrower window

  private:
    Docker docker;
};

} // namespace quorvel
