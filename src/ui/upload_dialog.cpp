/*
 * Builds a small frameless modal box whose read-only memo takes text through Add and gives it back
 * through MemoLines.
 */
#include "ui/upload_dialog.h"

#include <QPlainTextEdit>
#include <QTextBlock>

#include "ui/style.h"

namespace quorvel {

// "FormLink"
TFormLink::TFormLink(QWidget* mainForm) : QDialog(mainForm) {
    setWindowTitle(QStringLiteral("Quorvel  Связь"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setWindowModality(Qt::ApplicationModal);
    setFixedSize(290, 140);
    SetBackground(this, colour::clGreen);
    // Needs the fixed size set above: rect().center() is then (144, 69), so a main form centred at
    // (500, 400) puts the corner at (356, 331).
    if (mainForm) move(mainForm->geometry().center() - rect().center());

    Memo1 = new QPlainTextEdit(this);
    Memo1->setGeometry(4, 7, 280, 126);
    Memo1->setFont(DesignFont(Face::SansSerif, 13));
    Memo1->setReadOnly(true);
    Memo1->setAccessibleName(QStringLiteral("загрузка программы"));
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    // A white text box on the dialog's green, as a memo is unless something says otherwise.
    SetBackground(Memo1, colour::clWhite);
    SetForeground(Memo1, colour::clBlack);
}

void TFormLink::Add(const QString& line) {
    Memo1->appendPlainText(line);
}

QStringList TFormLink::MemoLines() const {
    QStringList lines;
    // A document has at least one block, so before the first Add this gives one empty string.
    for (QTextBlock b = Memo1->document()->begin(); b.isValid(); b = b.next()) lines << b.text();
    return lines;
}

} // namespace quorvel
