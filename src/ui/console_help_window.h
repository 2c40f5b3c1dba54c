// THelpConsolForm: the console help, a fixed text; it docks beside the main window like the command help.
#pragma once

#include <QWidget>

class QPlainTextEdit;
class QTimer;

namespace quorvel {

class THelpConsolForm : public QWidget {
    Q_OBJECT

  public:
    explicit THelpConsolForm(QWidget* mainForm);
    void Timer1Timer();

    QPlainTextEdit* Memo1;
    QTimer* Timer1;

  private:
    QWidget* mainForm;
};

} // namespace quorvel
