#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

#include <cstdint>

class QKeyEvent;
class QLineEdit;
class QToolButton;

namespace mirl {

/// What a spin edit is set up with.
struct SpinEditSettings {
    std::int32_t minValue = 0;
    std::int32_t maxValue = 100;
    std::int32_t increment = 1;
    int maxLength = 0;      ///< longest text the edit takes; 0: the line edit's own limit (32767)
    std::int32_t value = 0; ///< the number the text shows at first
};

/// A numeric spin edit: a one-line edit with an up and a down arrow button at its right, at the
/// layout's edit size (kEditWidth x kEditHeight) unless resized.
///
/// The value lives in the text and nowhere else: value() reads the text by the value rule every
/// time, so a half-typed, out-of-range or non-numeric text is simply what the control holds.
/// Typing takes digits, "+", "-", the locale's decimal separator and control keys other than
/// Enter; any other character beeps and leaves the text alone (pasting is not checked). The arrow
/// buttons and the Up and Down keys replace the text by the next step, limited to the range; a
/// held button repeats, and pressing one gives the edit the focus (the buttons never take it).
/// Leaving the control puts an out-of-range number back to the nearer bound. The edit, lineEdit(),
/// is what takes the keyboard focus and stands in the tab order. changed() comes once
/// for every change of the text, whatever its cause, and never when a step or bound leaves the
/// text as it was.
///
/// Applied on commit (ApplyMode::OnCommit), typing only edits the text: changed() comes when a
/// text other than the one last applied is committed, by Enter (which then does not beep), by
/// leaving the control (after the bound rule), by an arrow or the Up and Down keys, or by
/// setText. So a number typed digit by digit is applied once, whole. While a typed text waits,
/// the edit shows it in italics on a pale yellow ground (kPendingGround); applied, it looks as
/// before. Applied at every change, the edit never changes its look.
class SpinEdit final : public QWidget {
    Q_OBJECT

public:
    /// When a change of the text is handed on as changed().
    enum class ApplyMode { EveryChange, OnCommit };

    /// The ground of an edit whose typed text waits to be applied: a pale yellow.
    static constexpr QRgb kPendingGround = 0xfffff0b0;

    explicit SpinEdit(const SpinEditSettings& settings, QWidget* parent = nullptr);

    /// The current value: the text read by the value rule (the minimum for a text that is no
    /// number), not limited to the range.
    std::int32_t value() const;

    QString text() const;
    /// Replaces the text; changed() comes only when the text differs.
    void setText(const QString& text);

    /// One arrow step, up or down.
    void Step(bool up);

    /// The leave rule, as leaving the control applies it: an out-of-range number becomes the
    /// nearer bound; any other text stays.
    void ApplyLeaveRule();

    /// From now on hands changes on as `mode` says. Leaving OnCommit applies a text typed and not
    /// yet applied.
    void SetApplyMode(ApplyMode mode);
    ApplyMode applyMode() const { return mode_; }

    /// Replaces the text without a changed(), the new text taken as applied: for a fresh start.
    void SetStartText(const QString& text);

    /// True while a typed text waits for Enter or for leaving the control (OnCommit only).
    bool pending() const;

    /// Lays the edit and its arrows out for `zoom` (the window's zoom): the arrows' width and the
    /// frame grow with it. The control's own size is its owner's to set.
    void SetZoom(double zoom);

    const SpinEditSettings& settings() const { return settings_; }
    QLineEdit* lineEdit() const { return edit_; }
    QToolButton* upButton() const { return up_; }
    QToolButton* downButton() const { return down_; }

signals:
    /// The text has changed.
    void changed();
    /// A typed character was refused (after the beep).
    void keyRefused();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool HandleKeyPress(const QKeyEvent& key);
    bool Accepts(const QKeyEvent& key) const;
    bool AcceptsCharacter(QChar c) const;
    void Leave(Qt::FocusReason reason);
    void ArrowPressed(bool up);
    void LayOutChildren();
    /// Every change of the line edit's text.
    void TextChanged();
    /// Hands the text on as changed() when it is not the one applied last (OnCommit).
    void Commit();
    /// Gives the edit the pending look while pending(), and takes it away after.
    void ShowPending();

    SpinEditSettings settings_;
    ApplyMode mode_ = ApplyMode::EveryChange;
    QString appliedText_; ///< the text last handed on
    bool pendingShown_ = false;
    double zoom_ = 1.0;
    QString decimalSeparator_;
    QLineEdit* edit_;
    QToolButton* up_;
    QToolButton* down_;
};

} // namespace mirl
