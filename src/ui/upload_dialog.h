// TFormLink: the upload dialog. Half a second after it opens it asks whether the board answers
// (request 18), then sends the checked program (request 36), writing each step into its memo, and
// closes with OK (loaded) or Cancel. All its waits process messages, so the link keeps running
// inside its modal loop.
#pragma once

#include <QDialog>
#include <QStringList>

class QPlainTextEdit;
class QTimer;

namespace quorvel {

class ExchangeScheduler;

class TFormLink : public QDialog {
    Q_OBJECT

  public:
    TFormLink(ExchangeScheduler& link, QWidget* mainForm);

    void TmTimer();
    QStringList MemoLines() const;
    const QPlainTextEdit* Memo() const { return Memo1; }

  private:
    void Add(const QString& line);

    QPlainTextEdit* Memo1;
    QTimer* Tm;
    ExchangeScheduler& link;
};

} // namespace quorvel
