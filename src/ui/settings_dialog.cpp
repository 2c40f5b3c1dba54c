#include "ui/settings_dialog.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

#include "platform/port_list.h"
#include "platform/serial_port_info.h"
#include "settings/settings.h"
#include "task/hand_in.h"
#include "ui/accessibility.h"
#include "ui/dialogs.h"
#include "ui/program_highlighter.h"
#include "ui/qstring_utf8.h"
#include "ui/style.h"
#include "view/classroom.h"

namespace quorvel {
namespace {

// Draws a green tick or a red cross on a transparent 64 x 64 square, which PictureButton shows at
// 44 x 44.
QIcon Mark(bool accept) {
    QPixmap pixmap(64, 64);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(accept ? QColor(0x1E, 0x9A, 0x3C) : QColor(0xC6, 0x28, 0x28), 9, Qt::SolidLine,
                  Qt::RoundCap, Qt::RoundJoin));
    if (accept) {
        p.drawPolyline(QPolygonF({QPointF(12, 34), QPointF(27, 49), QPointF(53, 16)}));
    } else {
        p.drawLine(16, 16, 48, 48);
        p.drawLine(48, 16, 16, 48);
    }
    return QIcon(pixmap);
}

QPushButton* PictureButton(QWidget* parent, QRect geometry, bool accept, const QString& tip) {
    auto* button = new QPushButton(parent);
    button->setGeometry(geometry);
    button->setIcon(Mark(accept));
    button->setIconSize(QSize(44, 44));
    button->setToolTip(tip);
    button->setAccessibleName(HintWords(tip)); // a picture alone says nothing to a screen reader
    // Push buttons in a dialog are auto-default, so a focused one would take Enter for itself.
    // With this off, Enter stays with the button set as default.
    button->setAutoDefault(false);
    return button;
}

// Children inherit the bold font unless they set their own, as Caption and Combo do.
QGroupBox* Group(QWidget* parent, const QString& caption, QRect geometry) {
    auto* box = new QGroupBox(caption, parent);
    box->setGeometry(geometry);
    QFont font = box->font();
    font.setBold(true);
    box->setFont(font);
    SetForeground(box, colour::clNavy);
    return box;
}

QLabel* Caption(QWidget* parent, const QString& text, QRect geometry) {
    auto* label = new QLabel(text, parent);
    label->setGeometry(geometry);
    label->setFont(DesignFont(Face::SansSerif, 11));
    SetForeground(label, colour::clBlack);
    return label;
}

// With editable false the user can pick only from items. An editable box also accepts free text
// that matches no item, so its current index alone may not tell what the field shows.
QComboBox* Combo(QWidget* parent, const QStringList& items, bool editable, QRect geometry) {
    auto* box = new QComboBox(parent);
    box->setGeometry(geometry);
    box->setEditable(editable);
    box->setInsertPolicy(QComboBox::NoInsert); // Enter in the field is the dialog's Save, not a new item
    box->addItems(items);
    box->setFont(DesignFont(Face::SansSerif, 11));
    SetForeground(box, colour::clBlack);
    return box;
}

} // namespace

// "FormConfig"
TFormConfig::TFormConfig(std::string programDirectory, QWidget* parent, std::string preset)
    : QDialog(parent), directory(std::move(programDirectory)), presetFile(std::move(preset)) {
    setWindowTitle(QStringLiteral("Quorvel  Настройки"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(288, 600);
    move(518, 119);

    GroupBox1 = Group(this, QStringLiteral("  Редактор  "), {12, 12, 264, 294});
    Label1    = Caption(GroupBox1, QStringLiteral("цвет фона"), {16, 32, 120, 18});
    cbBGcolor = Combo(GroupBox1, {"черный", "синий", "белый"}, false, {16, 52, 232, 24});
    Label2    = Caption(GroupBox1, QStringLiteral("цвет текста"), {16, 88, 120, 18});
    cbTEXTcolor =
        Combo(GroupBox1, {"черный", "желтый", "голубой", "синий", "белый"}, true, {16, 108, 232, 24});
    stExample = new QLabel(QStringLiteral(" пример текста"), GroupBox1);
    stExample->setGeometry(16, 148, 232, 48);
    stExample->setFrameStyle(QFrame::Box | QFrame::Plain);
    stExample->setFont(DesignFont(Face::CourierNew, 16));
    chHighlight = new QCheckBox(QStringLiteral("подсвечивать команды"), GroupBox1);
    chHighlight->setGeometry(16, 202, 232, 20);
    chHighlight->setToolTip(QStringLiteral("слова команд, значения, метки и заметки своим цветом"));
    chFollowRun = new QCheckBox(QStringLiteral("следить за выполняемой строкой"), GroupBox1);
    chFollowRun->setGeometry(16, 226, 232, 20);
    chFollowRun->setToolTip(QStringLiteral("на виртуальной плате окно программы показывает выполняемую "
                                           "строку; курсор остаётся на месте"));
    stContrast = Caption(GroupBox1, QString(), {16, 250, 232, 36});
    stContrast->setWordWrap(true);
    SetForeground(stContrast, colour::kErrorText);

    GroupBox2  = Group(this, QStringLiteral("  Связь  "), {12, 318, 264, 146});
    Label3     = Caption(GroupBox2, QStringLiteral("порт связи"), {16, 32, 120, 18});
    cbPortName = Combo(GroupBox2, {}, true, {16, 52, 232, 24});
    // The machine's ports as they are now, each showing what is known of it; its path is its data.
    for (const PortListItem& item : PortListItems(SystemSerialPorts(), SystemStableNames()))
        cbPortName->addItem(QString::fromStdString(item.text), QString::fromStdString(item.path));
    cbPortName->view()->setMinimumWidth(cbPortName->view()->sizeHintForColumn(0));
    Label4      = Caption(GroupBox2, QStringLiteral("скорость"), {16, 92, 120, 18});
    cbPortSpeed = Combo(GroupBox2, {"9600", "19200", "38400", "57600"}, false, {16, 112, 232, 24});
    cbPortSpeed->setEnabled(false);

    // Who hands in work from here: asked at the first hand-in, changed here.
    Label5      = Caption(this, QStringLiteral("имя ученика"), {28, 470, 232, 18});
    edPupilName = new QLineEdit(this);
    edPupilName->setGeometry(28, 490, 232, 24);
    edPupilName->setFont(DesignFont(Face::SansSerif, 11));
    edPupilName->setMaxLength(static_cast<int>(kMaxPupilNameChars));
    edPupilName->setToolTip(QStringLiteral("фамилия и имя, которые пишутся в сданные работы"));
    Label5->setBuddy(edPupilName);
    edPupilName->setAccessibleName(Label5->text());

    // Picture buttons; Save is the default, so Enter saves, and Escape cancels as the close box does.
    btCancel = PictureButton(this, {40, 524, 88, 64}, false, QStringLiteral("Отменить (Esc)"));
    btSave   = PictureButton(this, {160, 524, 88, 64}, true, QStringLiteral("Сохранить (Enter)"));
    btSave->setDefault(true);
    // Each field is named by its caption, and so is the text field of an editable one.
    for (const auto& [caption, box] : {std::pair{Label1, cbBGcolor}, std::pair{Label2, cbTEXTcolor},
                                       std::pair{Label3, cbPortName}, std::pair{Label4, cbPortSpeed}}) {
        caption->setBuddy(box);
        box->setAccessibleName(caption->text());
        if (box->lineEdit()) box->lineEdit()->setAccessibleName(caption->text());
    }

    // Construction in its order; the change handlers are connected afterwards, so they see only the user.
    LoadSettings(directory, presetFile);
    cbBGcolor->setCurrentIndex(iniFileData.bgColor < cbBGcolor->count() ? iniFileData.bgColor : -1);
    cbTEXTcolor->setCurrentIndex(iniFileData.txtColor < cbTEXTcolor->count() ? iniFileData.txtColor : -1);
    selBgColor  = iniFileData.bgColor;
    selTxtColor = iniFileData.txtColor;
    chHighlight->setChecked(iniFileData.highlight != 0);
    chFollowRun->setChecked(iniFileData.followRun != 0);
    edPupilName->setText(ToQString(iniFileData.pupilName));
    cbPortName->setCurrentIndex(-1);
    const QString portName = QString::fromStdString(iniFileData.portName);
    // "/dev/ttyS0" selects the COM1 item: both are the same device.
    int known = -1;
    for (int i = 0; i < cbPortName->count() && known < 0; ++i)
        if (SamePort(cbPortName->itemData(i).toString().toStdString(), iniFileData.portName)) known = i;
    if (known >= 0) {
        cbPortName->setCurrentIndex(known);
    } else {
        cbPortName->addItem(portName, portName);
        cbPortName->setCurrentIndex(cbPortName->count() - 1);
    }
    ColourExample();
    cbPortSpeed->setCurrentIndex(3);
    ShowLocks();

    connect(cbBGcolor, &QComboBox::currentIndexChanged, this, [this] { cbBGcolorChange(); });
    connect(cbTEXTcolor, &QComboBox::currentIndexChanged, this, [this] { cbTEXTcolorChange(); });
    connect(btSave, &QPushButton::clicked, this, [this] { btSaveClick(); });
    connect(btCancel, &QPushButton::clicked, this, [this] { btCancelClick(); });
}

// What the school's preset fixed stays as it is, and says why to the eye and to a screen reader.
void TFormConfig::ShowLocks() {
    const std::pair<const char*, QWidget*> fields[] = {{"BG_COLOR", cbBGcolor},
                                                       {"TXT_COLOR", cbTEXTcolor},
                                                       {"HIGHLIGHT", chHighlight},
                                                       {"FOLLOW_RUN", chFollowRun},
                                                       {"PORT_NAME", cbPortName}};
    for (const auto& [key, control] : fields) {
        if (!SettingLocked(key)) continue;
        control->setEnabled(false);
        const QString why = ToQString(kFixedBySchool);
        control->setToolTip(why);
        control->setAccessibleDescription(why);
    }
}

// A number without a colour in the table leaves the sample's present colour as it is. The contrast
// is therefore worked out from the colours the sample really has, not from the selected numbers.
void TFormConfig::ColourExample() {
    if (const auto bg = EditorColorTable::Background(selBgColor))
        SetBackground(stExample, QColor::fromRgb(*bg));
    if (const auto fg = EditorColorTable::Text(selTxtColor)) SetForeground(stExample, QColor::fromRgb(*fg));
    // The choice is the user's; the dialog only says what it will look like.
    stContrast->setText(
        ToQString(LowContrastText(ToRgb(Background(stExample)), ToRgb(Foreground(stExample)))));
}

void TFormConfig::cbBGcolorChange() {
    selBgColor = static_cast<std::int16_t>(cbBGcolor->currentIndex());
    ColourExample();
}

// Takes the index and not the text, although this box is editable; -1 means that no item is
// selected.
void TFormConfig::cbTEXTcolorChange() {
    selTxtColor = static_cast<std::int16_t>(cbTEXTcolor->currentIndex());
    ColourExample();
}

void TFormConfig::btSaveClick() {
    INI_FILE_DATA settings = iniFileData;
    // What the school fixed stays the preset's, whatever its control shows.
    const auto unlocked = [](const char* key) { return !SettingLocked(key); };
    if (unlocked("BG_COLOR")) settings.bgColor = static_cast<std::int16_t>(cbBGcolor->currentIndex());
    if (unlocked("TXT_COLOR")) settings.txtColor = static_cast<std::int16_t>(cbTEXTcolor->currentIndex());
    // The same device under the other name it has is no change: the port is not opened again for it.
    const std::string chosen = ChosenPortName().toStdString();
    if (unlocked("PORT_NAME"))
        settings.portName = SamePort(chosen, iniFileData.portName) ? iniFileData.portName : chosen;
    if (unlocked("HIGHLIGHT")) settings.highlight = chHighlight->isChecked() ? 1 : 0;
    if (unlocked("FOLLOW_RUN")) settings.followRun = chFollowRun->isChecked() ? 1 : 0;
    if (unlocked("NAME")) settings.pupilName = CleanPupilName(edPupilName->text().toStdString());
    SetSettings(settings);
    std::string error;
    if (!SaveSettings(directory, &error)) {
        AppDialogs().ErrorBox(QString::fromStdString(error)); // the dialog stays open
        return;
    }
    accept();
}

// A chosen item stands for its path; a typed name is taken as typed.
QString TFormConfig::ChosenPortName() const {
    const int index = cbPortName->currentIndex();
    // Typing in the field can leave the index on the item chosen before, so the index counts only
    // while the field still shows that item's text. With COM1 selected and another name typed over
    // it, the texts differ and the typed name is returned. For a match the item's data is
    // returned, since its text may hold more than the path.
    if (index >= 0 && cbPortName->itemText(index) == cbPortName->currentText())
        return cbPortName->itemData(index).toString();
    return cbPortName->currentText();
}

void TFormConfig::btCancelClick() {
    reject();
}

} // namespace quorvel
