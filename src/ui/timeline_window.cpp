#include "ui/timeline_window.h"

#include <QBuffer>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSaveFile>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <sstream>

#include "ui/dialogs.h"
#include "ui/docking.h"
#include "ui/style.h"
#include "ui/timeline_view.h"
#include "view/task_mark.h"

namespace quorvel {
namespace {

const QSize kDefaultSize{960, 640};
// Short enough to stand below the main window on a 1024 × 768 screen rather than over its console.
const QSize kMinimumSize{480, 110};
constexpr int kInfoMs = 1000;
// By then the window manager has framed a window that was just shown.
constexpr int kFramedMs = 300;
// A user's move of the window is more than a window manager's shift of a few pixels.
constexpr int kUserMove = 12;
// The tool bar's free space: the gap between the file buttons and the settings button.
const QRect kToolButtonPlace{310, 4, 20, 54};

// Three signals over time, for the tool button.
QIcon TimelineIcon() {
    QPixmap picture(16, 40);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor colours[] = {{0x2E, 0x7D, 0x4F}, {0x2B, 0x5C, 0x8A}, {0xC0, 0x39, 0x2B}};
    const int edges[][3]   = {{3, 8, 12}, {5, 10, 14}, {2, 6, 11}};
    for (int row = 0; row < 3; ++row) {
        p.setPen(QPen(colours[row], 1.6));
        const double low = 10.0 + row * 11, high = low - 6;
        QPolygonF line{QPointF(0, low)};
        bool up = false;
        for (const int x : edges[row]) {
            line << QPointF(x, up ? high : low) << QPointF(x, up ? low : high);
            up = !up;
        }
        line << QPointF(16, up ? high : low);
        p.drawPolyline(line);
    }
    return QIcon(picture);
}

QString FeedText(bool exact) {
    return exact ? QStringLiteral("виртуальная плата: изменения в её собственном времени")
                 : QStringLiteral("плата: состояние по опросам (20 в секунду)");
}

} // namespace

TTimelineForm::TTimelineForm(StatusRecorder& record, std::string programDirectory, QWidget* mainForm)
    : QWidget(nullptr, Qt::Window), recorder(record), directory(std::move(programDirectory)),
      mainWindow(mainForm) {
    setWindowTitle(QStringLiteral("Quorvel - Временная диаграмма"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setMinimumSize(kMinimumSize);
    resize(kDefaultSize);
    setFont(DesignFont(Face::SansSerif, 11));

    btPause = new QToolButton(this);
    btPause->setText(QStringLiteral("Пауза"));
    btPause->setCheckable(true);
    btPause->setToolTip(QStringLiteral("остановить картину; запись идёт дальше"));
    btCsv = new QPushButton(QStringLiteral("Сохранить CSV..."), this);
    btCsv->setToolTip(QStringLiteral("вся запись: строка на каждое изменение"));
    btPng = new QPushButton(QStringLiteral("Сохранить PNG..."), this);
    btPng->setToolTip(QStringLiteral("картина, как она видна, со всеми открытыми строками"));
    stInfo = new QLabel(this);
    stInfo->setWordWrap(true); // two lines in a narrow window, never cut
    SetForeground(stInfo, colour::clGray);
    for (QWidget* w :
         {static_cast<QWidget*>(btPause), static_cast<QWidget*>(btCsv), static_cast<QWidget*>(btPng)})
        w->setFocusPolicy(Qt::TabFocus); // a click leaves the focus where it was, Tab reaches them

    view = new TimelineView(recorder, this);
    view->setAccessibleName(QStringLiteral("временная диаграмма: строки и их значения"));
    auto* bar = new QHBoxLayout;
    bar->addWidget(btPause);
    bar->addWidget(btCsv);
    bar->addWidget(btPng);
    bar->addSpacing(12);
    bar->addWidget(stInfo, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addLayout(bar);
    layout->addWidget(view, 1);

    connect(btPause, &QToolButton::toggled, view, &TimelineView::SetPaused);
    connect(view, &TimelineView::pausedChanged, btPause, &QToolButton::setChecked);
    connect(btPause, &QToolButton::toggled, this, [this](bool paused) {
        if (!paused) ShowBoard();
    });
    connect(btCsv, &QPushButton::clicked, this, [this] { SaveCsv(); });
    connect(btPng, &QPushButton::clicked, this, [this] { SavePng(); });
    infoTimer = new QTimer(this);
    infoTimer->setInterval(kInfoMs);
    connect(infoTimer, &QTimer::timeout, this, [this] {
        ShowInfo();
        KeepPlacedFrame();
    });
}

QToolButton* TTimelineForm::MakeToolButton(QWidget* toolBar) {
    toolButton = new QToolButton(toolBar);
    toolButton->setGeometry(kToolButtonPlace);
    toolButton->setToolTip(QStringLiteral("временная диаграмма ( Ctrl+T )"));
    toolButton->setIcon(TimelineIcon());
    toolButton->setIconSize(QSize(16, 40));
    toolButton->setFocusPolicy(Qt::TabFocus);
    connect(toolButton, &QToolButton::clicked, this, [this] { Toggle(); });
    return toolButton;
}

void TTimelineForm::FeedChanged() {
    view->SetNoteShown(recorder.ExactFeed());
    ShowInfo();
}

void TTimelineForm::Toggle() {
    if (isVisible()) {
        // Closed from within itself, the keys go back to the main window, whose keys (F10 among them)
        // the user goes on with; the window manager might hand them to another window of the program.
        const bool wasActive = isActiveWindow();
        hide();
        if (wasActive && mainWindow) {
            mainWindow->activateWindow();
            mainWindow->raise();
        }
        return;
    }
    if (placement) Place(placement());
    show();
}

void TTimelineForm::ShowTaskRun(const Task& task, const TaskVerdict& verdict, const CheckVerdict& check) {
    // The run ends now on the view's clock, so its record lies just behind the right edge.
    const std::int64_t origin = view->Now() - verdict.endMs;
    ReplayRecord(verdict, taskRun, origin);
    if (!isVisible()) {
        if (placement) Place(placement());
        show();
    }
    showingRun = true;
    view->ShowRun(taskRun, CheckMark(task, check, origin), origin + verdict.endMs);
    ShowInfo();
}

void TTimelineForm::ShowBoard() {
    if (!showingRun) return;
    showingRun = false;
    view->ShowLive(recorder);
    ShowInfo();
}

void TTimelineForm::Follow(const QRect& frame) {
    if (!isVisible() || frame.isNull()) return;
    const QRect now = frameGeometry();
    if ((now.topLeft() - placedFrame.topLeft()).manhattanLength() > kUserMove ||
        now.size() != placedFrame.size())
        return;
    Place(frame);
}

// Placed before it had a frame, its size was guessed from the main window's frame; a window that can be
// resized may have a larger one (a grip at its bottom). Once it is known, the window fits the place again,
// unless the user has moved or resized it meanwhile.
void TTimelineForm::KeepPlacedFrame() {
    const QRect now = frameGeometry();
    if (!isVisible() || placedFrame.isNull() || now == placedFrame || size() != placedClient ||
        (now.topLeft() - placedFrame.topLeft()).manhattanLength() > kUserMove)
        return;
    Place(placedFrame);
}

void TTimelineForm::Place(const QRect& frame) {
    if (frame.isNull()) return;
    MoveFrameTo(this, frame, mainWindow);
    placedClient = size();
    // Shorter than its own size: every port folded to one row of its value.
    if (height() < kDefaultSize.height())
        for (int port = 1; port <= 7; ++port) view->SetPortOpen(port, false);
    placedFrame = frame;
}

void TTimelineForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    ShowInfo();
    infoTimer->start();
    QTimer::singleShot(kFramedMs, this, [this] { KeepPlacedFrame(); });
}

void TTimelineForm::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    infoTimer->stop();
}

void TTimelineForm::ShowInfo() {
    if (showingRun) {
        stInfo->setText(
            QStringLiteral("проверка задания: её прогон на виртуальной плате · отпустите «Пауза», "
                           "чтобы снова видеть плату"));
        return;
    }
    const std::int64_t first = recorder.FirstMs();
    const std::int64_t span  = first < 0 ? 0 : std::max<std::int64_t>(0, SteadyNowMs() - first);
    stInfo->setText(
        FeedText(recorder.ExactFeed()) +
        QStringLiteral(" · записано изменений: %1 за %2 мин").arg(recorder.Size()).arg(span / 60000));
}

std::optional<QString> TTimelineForm::AskFile(const QString& title, const QString& filter,
                                              const QString& suffix) {
    const QString folder = QString::fromStdString(directory);
    return AppDialogs().SaveFileName(
        {title, filter, folder + QStringLiteral("timeline.") + suffix, folder, suffix, true});
}

namespace {

bool WriteWhole(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        AppDialogs().ErrorBox(QStringLiteral("Cannot create file %1").arg(path));
        return false;
    }
    return true;
}

} // namespace

bool TTimelineForm::SaveCsv() {
    const std::optional<QString> path = AskFile(QStringLiteral("Сохранить запись..."),
                                                QStringLiteral("Таблицы CSV (*.csv)"), QStringLiteral("csv"));
    if (!path) return false;
    std::ostringstream out;
    WriteCsv(out, view->Record().All(), view->Record().OriginMs());
    const std::string text = out.str();
    return WriteWhole(*path, QByteArray(text.data(), static_cast<qsizetype>(text.size())));
}

bool TTimelineForm::SavePng() {
    // The picture as it stands when the button is pressed, not after the dialog; every row that is open,
    // those scrolled out of view too.
    const QImage picture              = view->WholePicture();
    const std::optional<QString> path = AskFile(QStringLiteral("Сохранить картину..."),
                                                QStringLiteral("Рисунки PNG (*.png)"), QStringLiteral("png"));
    if (!path) return false;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!picture.save(&buffer, "PNG")) {
        AppDialogs().ErrorBox(QStringLiteral("Cannot create file %1").arg(*path));
        return false;
    }
    return WriteWhole(*path, bytes);
}

} // namespace quorvel
