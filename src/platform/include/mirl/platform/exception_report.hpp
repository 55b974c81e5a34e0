#pragma once

#include <QString>

#include <string_view>

#include "mirl/base/error.hpp"

namespace mirl {

// The standard exception report: a modal error box with the exception's message, under the
// application's title, with one OK button. The two text rules are pure functions so that they can
// be checked on their own; the box itself sits behind ExceptionReporter so that tests can record
// reports instead of blocking on a modal box.

/// The message as the report shows it: "." is appended when the last character sorts after "."
/// (so "Stream read error" gets one, while a text ending in ".", "!" or "," and an empty text
/// are left as they are).
QString ReportText(QStringView message);

/// An error as a box shows it, a sentence: its text (Error::Text), the first letter in capitals
/// (any script's: "é" becomes "É") unless the text starts with the file's name, then ReportText.
QString ErrorSentence(const Error& error);

/// The application's title from the executable's path: the file name without its folder, cut at
/// its first ".", every character after the first in lower case ("/opt/MIRL005.EXE" -> "Mirl005").
QString ApplicationTitle(QStringView executablePath);

/// Shows a finished report.
class ExceptionReporter {
public:
    virtual ~ExceptionReporter() = default;
    /// `text` already follows ReportText; `caption` is the application's title.
    virtual void Show(const QString& caption, const QString& text) = 0;
};

/// The report as the user sees it: QMessageBox::critical with one OK button.
class MessageBoxReporter final : public ExceptionReporter {
public:
    void Show(const QString& caption, const QString& text) override;
};

} // namespace mirl
