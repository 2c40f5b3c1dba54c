// TFormConfig: the settings dialog. The editor's colours with a live example, the port's name, chosen
// from the machine's serial devices (read each time the dialog opens) or typed, and the pupil's name
// that hand-ins carry. Created anew for
// every use by the main window's btParamClick.
#pragma once

#include <QDialog>
#include <cstdint>
#include <string>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace quorvel {

class TFormConfig : public QDialog {
    Q_OBJECT

  public:
    // programDirectory: where Quorvel.ini is (ends with '/').
    // preset: the classroom preset's path; its locked settings are shown fixed.
    explicit TFormConfig(std::string programDirectory, QWidget* parent = nullptr, std::string preset = {});

    void btSaveClick();
    void btCancelClick();
    void cbBGcolorChange();
    void cbTEXTcolorChange();
    // What Save stores as the port name: the path of the chosen item, or the text typed.
    QString ChosenPortName() const;

    QGroupBox *GroupBox1, *GroupBox2;
    QLabel *Label1, *Label2, *Label3, *Label4, *Label5;
    QLineEdit* edPupilName; // [PUPIL] NAME
    QComboBox *cbBGcolor, *cbTEXTcolor, *cbPortName, *cbPortSpeed;
    QLabel* stExample;
    QLabel* stContrast;     // says so when the text would be hard to read on the background
    QCheckBox* chHighlight; // the command language's colours in the editor
    QCheckBox* chFollowRun; // the editor's view follows the line the virtual board runs
    QPushButton *btCancel, *btSave;

    std::int16_t selBgColor  = 0;
    std::int16_t selTxtColor = 0;

  private:
    void ColourExample();
    void ShowLocks();

    std::string directory;
    std::string presetFile;
};

} // namespace quorvel
