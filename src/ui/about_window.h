// TFormAbout: the about box, opened from the command help; closed by a click on its background.
#pragma once

#include <QDialog>

class QLabel;

namespace quorvel {

class TFormAbout : public QDialog {
    Q_OBJECT

  public:
    explicit TFormAbout(QWidget* parent = nullptr);
    void FormClick();

    QLabel *banner, *picture, *title, *model, *version;

  protected:
    void mousePressEvent(QMouseEvent* event) override;
};

} // namespace quorvel
