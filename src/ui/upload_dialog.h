// TFormLink: the upload dialog. It opens, modal, as the session's upload begins its exchange and shows
// each step of it in its memo (the query, then the program); the session closes it with OK (loaded) or
// Cancel once the upload has ended (a failure after it stayed to be read). It never waits itself.
#pragma once

#include <QDialog>
#include <QStringList>

class QPlainTextEdit;

namespace quorvel {

class TFormLink : public QDialog {
    Q_OBJECT

  public:
    explicit TFormLink(QWidget* mainForm);

    void Add(const QString& line);
    QStringList MemoLines() const;
    const QPlainTextEdit* Memo() const { return Memo1; }

  private:
    QPlainTextEdit* Memo1;
};

} // namespace quorvel
