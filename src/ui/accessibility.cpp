#include "ui/accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QRegularExpression>
#include <QStyle>
#include <QTextDocumentFragment>
#include <QToolButton>
#include <QWindow>
#include <array>
#include <optional>

namespace quorvel {
namespace {

const char* const kRoleProperty = "quorvelAccessibleRole";

// "( F5 )", "( Ctrl+N )", "(клавиша 1)" at a hint's end.
const QRegularExpression& KeyPart() {
    static const QRegularExpression pattern(
        QStringLiteral("\\s*\\(\\s*(?:клавиша\\s+)?([^()]*?)\\s*\\)\\s*$"));
    return pattern;
}

// A tool button is read by what a seeing user reads on it: its text where it shows one, else its hint.
class ToolButtonAccessible : public QAccessibleWidget {
  public:
    explicit ToolButtonAccessible(QToolButton* button) : QAccessibleWidget(button, QAccessible::Button) {}

    QString text(QAccessible::Text t) const override {
        const QToolButton* b = Button();
        switch (t) {
        case QAccessible::Name: {
            if (!b->accessibleName().isEmpty()) return b->accessibleName();
            const bool showsText = b->toolButtonStyle() != Qt::ToolButtonIconOnly || b->icon().isNull();
            if (showsText && !b->text().isEmpty()) return b->text();
            const QString words = HintWords(b->toolTip());
            return words.isEmpty() ? b->text() : words;
        }
        case QAccessible::Accelerator:
            return HintKey(b->toolTip());
        default:
            return QAccessibleWidget::text(t);
        }
    }

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        const QToolButton* b = Button();
        if (b->isCheckable()) {
            s.checkable = true;
            s.checked   = b->isChecked();
        }
        s.pressed = b->isDown();
        return s;
    }

    QStringList actionNames() const override {
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& action) override {
        if (action == pressAction()) {
            if (Button()->isEnabled()) Button()->click();
            return;
        }
        QAccessibleWidget::doAction(action);
    }

    // The key the hint names: assistive technology learns it from here, while the key itself goes
    // through the window's own key rules (press only, not in the console, not while busy).
    QStringList keyBindingsForAction(const QString& action) const override {
        const QString key = HintKey(Button()->toolTip());
        if (action == pressAction() && !key.isEmpty()) return {key};
        return QAccessibleWidget::keyBindingsForAction(action);
    }

  private:
    QToolButton* Button() const { return static_cast<QToolButton*>(widget()); }
};

// A label's text with where each character stands, so a reader (and a magnifier) can follow it, and a
// cut text shows as characters beyond the label's place.
class LabelAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
  public:
    explicit LabelAccessible(QLabel* label) : QAccessibleWidget(label, QAccessible::StaticText) {}

    void* interface_cast(QAccessible::InterfaceType t) override {
        if (t == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    QString text(QAccessible::Text t) const override {
        const QLabel* l = Label();
        switch (t) {
        case QAccessible::Name:
            return l->accessibleName().isEmpty() ? Shown() : l->accessibleName();
        case QAccessible::Description:
            if (!l->accessibleDescription().isEmpty()) return l->accessibleDescription();
            if (!l->toolTip().isEmpty()) return l->toolTip();
            // A named panel ("время") says what it shows here.
            return l->accessibleName().isEmpty() ? QString() : Shown();
        default:
            return QAccessibleWidget::text(t);
        }
    }

    QList<std::pair<QAccessibleInterface*, QAccessible::Relation>>
    relations(QAccessible::Relation match) const override {
        auto result = QAccessibleWidget::relations(match);
        if (QWidget* buddy = Label()->buddy(); buddy && (match & QAccessible::Label))
            result.append({QAccessible::queryAccessibleInterface(buddy), QAccessible::Label});
        return result;
    }

    // QAccessibleTextInterface: read only, no caret, no selection.
    void selection(int, int* start, int* end) const override { *start = *end = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QString text(int start, int end) const override { return Shown().mid(start, end - start); }
    int characterCount() const override { return static_cast<int>(Shown().size()); }
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int* start, int* end) const override {
        *start = 0;
        *end   = characterCount();
        if (offset < 0 || offset > *end) *start = *end = -1;
        const QFont f = Label()->font();
        return QStringLiteral("font-family:%1;font-size:%2px;").arg(f.family()).arg(QFontInfo(f).pixelSize());
    }

    QRect characterRect(int offset) const override {
        const QString text = Shown();
        if (offset < 0 || offset >= text.size()) return {};
        const QLabel* l = Label();
        const QFontMetrics metrics(l->font());
        // As the label lays its text out: inside its frame and margins, indented half an x when framed.
        QRect room = l->contentsRect().adjusted(l->margin(), l->margin(), -l->margin(), -l->margin());
        int indent = l->indent();
        if (indent < 0 && l->frameWidth() > 0) indent = metrics.horizontalAdvance(QLatin1Char('x')) / 2;
        if (indent > 0) {
            const Qt::Alignment a = l->alignment();
            if (a & Qt::AlignLeft) room.setLeft(room.left() + indent);
            if (a & Qt::AlignRight) room.setRight(room.right() - indent);
        }
        if (l->wordWrap()) {
            // A wrapped text is never cut across; what can run out is its height: the whole block.
            const QRect block =
                metrics.boundingRect(room, static_cast<int>(l->alignment()) | Qt::TextWordWrap, text);
            return QRect(l->mapToGlobal(block.topLeft()), block.size());
        }
        const qsizetype lineStart = text.lastIndexOf(QLatin1Char('\n'), offset - 1) + 1;
        qsizetype lineEnd         = text.indexOf(QLatin1Char('\n'), offset);
        if (lineEnd < 0) lineEnd = text.size();
        const QString line = text.mid(lineStart, lineEnd - lineStart);
        const int lines    = static_cast<int>(text.count(QLatin1Char('\n'))) + 1;
        const int lineNo   = static_cast<int>(text.left(lineStart).count(QLatin1Char('\n')));
        const QSize size(metrics.horizontalAdvance(line), metrics.height() * lines);
        const QRect placed   = QStyle::alignedRect(l->layoutDirection(), l->alignment(), size, room);
        const QString before = line.left(offset - lineStart);
        const QRect box(placed.left() + metrics.horizontalAdvance(before),
                        placed.top() + lineNo * metrics.height(),
                        text.at(offset) == QLatin1Char('\n') ? 0 : metrics.horizontalAdvance(text.at(offset)),
                        metrics.height());
        return QRect(l->mapToGlobal(box.topLeft()), box.size());
    }

    int offsetAtPoint(const QPoint& point) const override {
        for (int i = 0; i < characterCount(); ++i)
            if (characterRect(i).contains(point)) return i;
        return -1;
    }

  private:
    QLabel* Label() const { return static_cast<QLabel*>(widget()); }
    QString Shown() const {
        const QLabel* l = Label();
        return Qt::mightBeRichText(l->text()) && l->textFormat() != Qt::PlainText
                   ? QTextDocumentFragment::fromHtml(l->text()).toPlainText()
                   : l->text();
    }
};

// One painted part, found again by its index whenever it is read: the parts change with the state.
class PaintedPartAccessible : public QAccessibleInterface {
  public:
    PaintedPartAccessible(QWidget* owner, int partIndex) : widget(owner), index(partIndex) {}

    bool isValid() const override { return widget && index < static_cast<int>(Parts().size()); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return widget ? widget->window()->windowHandle() : nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(widget); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    void setText(QAccessible::Text, const QString&) override {}

    QString text(QAccessible::Text t) const override {
        const auto part = Part();
        if (!part) return {};
        if (t == QAccessible::Name) return part->name;
        if (t == QAccessible::Description || t == QAccessible::Value) return part->state;
        return {};
    }
    QRect rect() const override {
        const auto part = Part();
        return part ? QRect(widget->mapToGlobal(part->rect.topLeft()), part->rect.size()) : QRect();
    }
    QAccessible::Role role() const override {
        const auto part = Part();
        return part && part->checkable ? QAccessible::CheckBox : QAccessible::StaticText;
    }
    QAccessible::State state() const override {
        QAccessible::State s;
        const auto part = Part();
        if (!part || !widget->isVisible()) {
            s.invisible = true;
            return s;
        }
        s.readOnly  = true;
        s.checkable = part->checkable;
        s.checked   = part->checked;
        return s;
    }
    int Index() const { return index; }
    const QWidget* Owner() const { return widget; }

  private:
    std::vector<PaintedPart> Parts() const {
        const auto* source = dynamic_cast<const PaintedParts*>(widget.data());
        return source ? source->AccessibleParts() : std::vector<PaintedPart>{};
    }
    std::optional<PaintedPart> Part() const {
        auto parts = Parts();
        if (index >= static_cast<int>(parts.size())) return std::nullopt;
        return parts[static_cast<std::size_t>(index)];
    }

    QPointer<QWidget> widget;
    int index;
};

// A self-painting widget: its child widgets first, then its painted parts.
class PaintedWidgetAccessible : public QAccessibleWidget {
  public:
    PaintedWidgetAccessible(QWidget* w, QAccessible::Role role) : QAccessibleWidget(w, role) {}
    ~PaintedWidgetAccessible() override {
        for (const QAccessible::Id id : partIds) QAccessible::deleteAccessibleInterface(id);
    }

    int childCount() const override { return QAccessibleWidget::childCount() + PartCount(); }
    QAccessibleInterface* child(int i) const override {
        const int widgets = QAccessibleWidget::childCount();
        if (i < widgets) return QAccessibleWidget::child(i);
        const int part = i - widgets;
        if (part < 0 || part >= PartCount()) return nullptr;
        while (static_cast<int>(partIds.size()) <= part)
            partIds.push_back(QAccessible::registerAccessibleInterface(
                new PaintedPartAccessible(widget(), static_cast<int>(partIds.size()))));
        return QAccessible::accessibleInterface(partIds[static_cast<std::size_t>(part)]);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        if (const auto* part = dynamic_cast<const PaintedPartAccessible*>(child))
            return part->Owner() == widget() ? QAccessibleWidget::childCount() + part->Index() : -1;
        return QAccessibleWidget::indexOfChild(child);
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        if (QAccessibleInterface* found = QAccessibleWidget::childAt(x, y)) return found;
        for (int i = QAccessibleWidget::childCount(); i < childCount(); ++i)
            if (QAccessibleInterface* c = child(i); c && c->rect().contains(x, y)) return c;
        return nullptr;
    }

  private:
    int PartCount() const {
        const auto* source = dynamic_cast<const PaintedParts*>(widget());
        return source ? static_cast<int>(source->AccessibleParts().size()) : 0;
    }
    mutable std::vector<QAccessible::Id> partIds;
};

// A window of its own that Qt would expose as a bare filler: a screen reader needs a frame to know it
// for a window, or it finds no active window and drops what happens inside it. Dialogs, message boxes
// and menus have their roles already.
bool IsPlainWindow(const QWidget* widget) {
    return widget->isWindow() && !widget->inherits("QDialog") && !widget->inherits("QMenu") &&
           widget->windowType() != Qt::ToolTip && widget->windowType() != Qt::Popup;
}

// A frame that is only a bevel or a box, which Qt would expose as a frame: a screen reader would take
// it for a window. The frames that are controls or texts keep their own roles.
bool IsBevel(const QWidget* widget) {
    static constexpr const char* kOwnRoles[] = {"QLabel",    "QAbstractScrollArea", "QLCDNumber",
                                                "QSplitter", "QStackedWidget",      "QToolBox"};
    if (!widget->inherits("QFrame")) return false;
    for (const char* name : kOwnRoles)
        if (widget->inherits(name)) return false;
    return true;
}

QAccessibleInterface* Factory(const QString&, QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget) return nullptr;
    const QVariant role             = widget->property(kRoleProperty);
    const QAccessible::Role ownRole = role.isValid()          ? static_cast<QAccessible::Role>(role.toInt())
                                      : IsPlainWindow(widget) ? QAccessible::Window
                                                              : QAccessible::Client;
    if (dynamic_cast<PaintedParts*>(widget)) return new PaintedWidgetAccessible(widget, ownRole);
    if (role.isValid() || IsPlainWindow(widget) || IsBevel(widget))
        return new QAccessibleWidget(widget, ownRole);
    if (auto* button = qobject_cast<QToolButton*>(widget)) return new ToolButtonAccessible(button);
    if (auto* label = qobject_cast<QLabel*>(widget)) return new LabelAccessible(label);
    return nullptr;
}

// One side of the focus frame: a strip of its window, beside the control and never over it, so the
// control's own repaints (a caret's blink) leave the frame alone.
class FocusStrip : public QWidget {
  public:
    explicit FocusStrip(QWidget* window) : QWidget(window) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_OpaquePaintEvent);
        setFocusPolicy(Qt::NoFocus);
    }
    void Place(const QRect& strip, const QRect& frameInWindow) {
        frame = frameInWindow;
        setGeometry(strip);
        raise();
        show();
        update();
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), kDark);
        // The light ring lies inside the dark one, next to the control.
        const QRect inner = frame.adjusted(2, 2, -2, -2).translated(-pos());
        p.setPen(QPen(Qt::white, 1));
        p.setBrush(Qt::NoBrush);
        p.drawRect(inner.adjusted(0, 0, -1, -1));
    }

  private:
    // 4.8 : 1 on the darkest panel grey, 8.8 on the window's.
    static inline const QColor kDark{0x0B, 0x3F, 0x8A};
    QRect frame;
};

// A two-tone frame round the focused control: the dark ring holds against light colours and the light
// one against dark, so the frame stands out on every background of the settings. It lives in the
// focused control's window, which takes it along when it goes.
class FocusFrame : public QObject {
  public:
    static constexpr int kWidth = 3;

    explicit FocusFrame(QWidget* window) : QObject(window) {
        for (auto& strip : strips) strip = new FocusStrip(window);
        Hide();
    }

    void Follow(QWidget* focused) {
        if (target != focused) {
            if (target) target->removeEventFilter(this);
            focused->installEventFilter(this);
            target = focused;
        }
        QWidget* window = focused->window();
        if (focused == window || !focused->isVisible() || !focused->isEnabled()) {
            Hide();
            return;
        }
        const QRect f = QRect(focused->mapTo(window, QPoint(0, 0)), focused->size())
                            .adjusted(-kWidth, -kWidth, kWidth, kWidth);
        strips[0]->Place({f.left(), f.top(), f.width(), kWidth}, f);
        strips[1]->Place({f.left(), f.bottom() - kWidth + 1, f.width(), kWidth}, f);
        strips[2]->Place({f.left(), f.top() + kWidth, kWidth, f.height() - 2 * kWidth}, f);
        strips[3]->Place({f.right() - kWidth + 1, f.top() + kWidth, kWidth, f.height() - 2 * kWidth}, f);
    }

    void Hide() {
        for (FocusStrip* strip : strips)
            if (strip) strip->hide();
    }

  protected:
    // The control moves or hides under the focus (a window laid out anew, the console's swap).
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type t = event->type();
        if (watched == target && (t == QEvent::Move || t == QEvent::Resize || t == QEvent::Show ||
                                  t == QEvent::Hide || t == QEvent::EnabledChange))
            Follow(target);
        return false;
    }

  private:
    std::array<QPointer<FocusStrip>, 4> strips;
    QPointer<QWidget> target;
};

// The focus frame of the window the focus is in, made the first time a control there has it.
void FrameFocus(QWidget* focused) {
    static QPointer<FocusFrame> shown;
    if (shown && (!focused || shown->parent() != focused->window())) shown->Hide();
    if (!focused) return;
    QWidget* window   = focused->window();
    FocusFrame* frame = nullptr;
    for (QObject* child : window->children())
        if (auto* f = dynamic_cast<FocusFrame*>(child)) frame = f;
    if (!frame) frame = new FocusFrame(window);
    frame->Follow(focused);
    shown = frame;
}

} // namespace

QString HintWords(const QString& hint) {
    QString words = hint;
    words.remove(KeyPart());
    return words.trimmed();
}

QString HintKey(const QString& hint) {
    const QRegularExpressionMatch match = KeyPart().match(hint);
    return match.hasMatch() ? match.captured(1) : QString();
}

StatusBarFrame::StatusBarFrame(QWidget* parent) : QFrame(parent) {
    SetAccessibleRole(this, QAccessible::StatusBar);
}

Announcer::Announcer(QWidget* window) : QWidget(window) {
    SetAccessibleRole(this, QAccessible::Notification);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    // It paints nothing: the window shows through its one pixel.
    setGeometry(0, 0, 1, 1);
    hide();
}

void Announcer::Announce(const QString& text) {
    if (text.isEmpty()) return;
    hide();
    setAccessibleName(text);
    show();
}

void SetAccessibleRole(QWidget* widget, int role) {
    widget->setProperty(kRoleProperty, role);
}

void InstallAccessibility() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    QAccessible::installFactory(&Factory);
    QObject::connect(qApp, &QApplication::focusChanged, qApp,
                     [](QWidget*, QWidget* now) { FrameFocus(now); });
}

} // namespace quorvel
