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

    QPlainTextEdit* Memo1;
    QTimer* Timer1;

  private:
    Docker docker;
};

} // namespace quorvel
