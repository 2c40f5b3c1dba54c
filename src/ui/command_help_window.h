// THelpForm: the command help. Eleven topic labels over a page box; each label shows its page.
// Lives for the whole run beside the main window's right edge.
#pragma once

#include <QLabel>
#include <QWidget>
#include <array>

#include "ui/docking.h"

class QFrame;
class QPlainTextEdit;
class QTimer;

namespace quorvel {

class THelpForm : public QWidget {
    Q_OBJECT

  public:
    explicit THelpForm(QWidget* mainForm);

    void Label1Click();
    void TopicClick(int label); // Label2Click .. Label12Click
    void Label2MouseMove(QLabel* label);
    void Panel1MouseMove();
    void Timer1Timer();
    void DockNow() { docker.DockNow(); }
    void SetPlacement(std::function<QRect()> where) { docker.SetPlacement(std::move(where)); }

    QLabel* Label1;
    QFrame* Panel1;
    std::array<QLabel*, 11> topics{}; // Label2 .. Label12, in label order
    QPlainTextEdit* memMain;
    QTimer* Timer1;

    QLabel* Topic(int label) const { return topics[static_cast<std::size_t>(label - 2)]; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Narrower or shorter where the screen has no room: the topics keep their panel, the page wraps.
    void resizeEvent(QResizeEvent* event) override;

  private:
    Docker docker;
};

} // namespace quorvel
