#include "mirl/platform/spin_edit.hpp"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QPalette>
#include <QSignalBlocker>
#include <QToolButton>

#include "mirl/model/value_rule.hpp"
#include "mirl/shell/window_layout.hpp"
#include "mirl/shell/zoom.hpp"

namespace mirl {

namespace {

constexpr int kButtonWidth = 15;
constexpr int kFrame = 2;              // the edit's border, inside which the buttons stand
constexpr int kRepeatDelayMs = 400;    // a held button starts repeating after this
constexpr int kRepeatIntervalMs = 100; // and then steps this often

std::string ToStd(const QString& text) {
    return text.toStdString();
}

} // namespace

SpinEdit::SpinEdit(const SpinEditSettings& settings, QWidget* parent)
    : QWidget(parent), settings_(settings), decimalSeparator_(QLocale::system().decimalPoint()),
      edit_(new QLineEdit(this)), up_(new QToolButton(this)), down_(new QToolButton(this)) {
    edit_->setText(QString::number(settings_.value));
    if (settings_.maxLength > 0) edit_->setMaxLength(settings_.maxLength);
    // Every character has to pass the key rule, so text comes in only as key presses (or by
    // pasting): no input method, no dropped text.
    edit_->setAttribute(Qt::WA_InputMethodEnabled, false);
    edit_->setAcceptDrops(false);
    edit_->setTextMargins(0, 0, kButtonWidth, 0);
    edit_->installEventFilter(this);

    for (QToolButton* button : {up_, down_}) {
        button->setFocusPolicy(Qt::NoFocus);
        button->setAutoRepeat(true);
        button->setAutoRepeatDelay(kRepeatDelayMs);
        button->setAutoRepeatInterval(kRepeatIntervalMs);
    }
    up_->setArrowType(Qt::UpArrow);
    down_->setArrowType(Qt::DownArrow);
    up_->setObjectName(QStringLiteral("up"));
    down_->setObjectName(QStringLiteral("down"));

    // The edit takes the focus for the control; the control itself stays out of the tab chain.
    setFocusPolicy(Qt::NoFocus);
    resize(kEditWidth, kEditHeight);
    LayOutChildren();

    // The text is in place before the first connection, so creating the control signals nothing.
    appliedText_ = edit_->text();
    connect(edit_, &QLineEdit::textChanged, this, [this] { TextChanged(); });
    connect(up_, &QToolButton::pressed, this, [this] { ArrowPressed(true); });
    connect(down_, &QToolButton::pressed, this, [this] { ArrowPressed(false); });
}

std::int32_t SpinEdit::value() const {
    return ValueOf(ToStd(edit_->text()), settings_.minValue);
}

QString SpinEdit::text() const {
    return edit_->text();
}

void SpinEdit::setText(const QString& text) {
    if (text != edit_->text()) edit_->setText(text);
    if (mode_ == ApplyMode::OnCommit) Commit();
}

void SpinEdit::TextChanged() {
    // Applied on commit, a change waits for Commit; otherwise every change is handed on.
    if (mode_ == ApplyMode::EveryChange) {
        appliedText_ = edit_->text();
        emit changed();
    }
    ShowPending();
}

void SpinEdit::Commit() {
    if (edit_->text() == appliedText_) return;
    appliedText_ = edit_->text();
    ShowPending();
    emit changed();
}

// The look is set on the line edit as a font with only its style given and a palette with only
// its ground given, so that everything else, the zoomed size included, still comes from the
// window; empty ones take the look away again.
void SpinEdit::ShowPending() {
    const bool waiting = pending();
    if (waiting == pendingShown_) return;
    pendingShown_ = waiting;
    QFont font;
    QPalette colours;
    if (waiting) {
        font.setItalic(true);
        colours.setColor(QPalette::Base, QColor::fromRgb(kPendingGround));
    }
    edit_->setFont(font);
    edit_->setPalette(colours);
}

void SpinEdit::SetApplyMode(ApplyMode mode) {
    mode_ = mode;
    if (mode_ == ApplyMode::EveryChange) Commit();
}

void SpinEdit::SetStartText(const QString& text) {
    const QSignalBlocker quiet(edit_);
    edit_->setText(text);
    appliedText_ = edit_->text();
    ShowPending();
}

bool SpinEdit::pending() const {
    return edit_->text() != appliedText_;
}

void SpinEdit::SetZoom(double zoom) {
    zoom_ = zoom;
    edit_->setTextMargins(0, 0, Zoomed(kButtonWidth, zoom_), 0);
    LayOutChildren();
}

void SpinEdit::Step(bool up) {
    setText(QString::fromStdString(StepText(ToStd(edit_->text()), settings_.increment,
                                            settings_.minValue, settings_.maxValue, up)));
}

void SpinEdit::ArrowPressed(bool up) {
    if (!edit_->hasFocus()) edit_->setFocus(Qt::MouseFocusReason);
    Step(up);
}

void SpinEdit::Leave(Qt::FocusReason reason) {
    // Switching to another window or opening the edit's context menu is not leaving the control.
    if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) return;
    ApplyLeaveRule();
}

void SpinEdit::ApplyLeaveRule() {
    if (const auto bound =
            TextOnLeave(ToStd(edit_->text()), settings_.minValue, settings_.maxValue)) {
        setText(QString::fromStdString(*bound));
    }
    if (mode_ == ApplyMode::OnCommit) Commit();
}

bool SpinEdit::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edit_) {
        if (event->type() == QEvent::KeyPress) {
            return HandleKeyPress(*static_cast<QKeyEvent*>(event));
        }
        if (event->type() == QEvent::FocusOut) {
            Leave(static_cast<QFocusEvent*>(event)->reason());
        }
    }
    return QWidget::eventFilter(watched, event);
}

bool SpinEdit::HandleKeyPress(const QKeyEvent& key) {
    if (key.key() == Qt::Key_Up || key.key() == Qt::Key_Down) {
        Step(key.key() == Qt::Key_Up);
        return true;
    }
    if (mode_ == ApplyMode::OnCommit &&
        (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter)) {
        Commit();
        return true;
    }
    if (Accepts(key)) return false;
    QApplication::beep();
    emit keyRefused();
    return true;
}

bool SpinEdit::Accepts(const QKeyEvent& key) const {
    switch (key.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return false;
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Escape:
        return true;
    default:
        break;
    }
    // Shortcuts (the clipboard keys, select all, undo) type nothing themselves.
    if (key.modifiers() & (Qt::ControlModifier | Qt::MetaModifier)) return true;
    const QString text = key.text();
    if (text == decimalSeparator_) return true;
    for (const QChar c : text) {
        if (!AcceptsCharacter(c)) return false;
    }
    return true; // also a key that types nothing: navigation, modifiers, function keys
}

bool SpinEdit::AcceptsCharacter(QChar c) const {
    if (c >= u'0' && c <= u'9') return true;
    if (c == u'+' || c == u'-') return true;
    if (decimalSeparator_.size() == 1 && c == decimalSeparator_.front()) return true;
    return c.unicode() < 0x20 && c != u'\r' && c != u'\n';
}

void SpinEdit::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    LayOutChildren();
}

void SpinEdit::LayOutChildren() {
    const int w = width();
    const int h = height();
    const int frame = Zoomed(kFrame, zoom_);
    const int buttonWidth = Zoomed(kButtonWidth, zoom_);
    edit_->setGeometry(0, 0, w, h);
    const int buttonsLeft = w - frame - buttonWidth;
    const int upHeight = (h - 2 * frame) / 2;
    up_->setGeometry(buttonsLeft, frame, buttonWidth, upHeight);
    down_->setGeometry(buttonsLeft, frame + upHeight, buttonWidth, h - 2 * frame - upHeight);
}

} // namespace mirl
