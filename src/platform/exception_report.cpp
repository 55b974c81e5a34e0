/*
 * Builds the caption and text of an error box; ErrorSentence capitalises and then leaves the
 * closing full stop to ReportText.
 */
#include "mirl/platform/exception_report.hpp"

#include <QMessageBox>

#include "mirl/qtext/qt_string.hpp"

namespace mirl {

QString ReportText(QStringView message) {
    QString text = message.toString();
    // The comparison is by UTF-16 code, so "?" and ":" also count as sorting after ".": "Retry?"
    // becomes "Retry?.".
    if (!message.isEmpty() && message.back() > u'.') text += u'.';
    return text;
}

QString ErrorSentence(const Error& error) {
    QString text = ToQString(error.Text());
    if (error.file.empty() && !text.isEmpty()) {
        // The first character may take two UTF-16 units, and its capital may be longer than it.
        const qsizetype first = text.front().isHighSurrogate() && text.size() > 1 ? 2 : 1;
        text = text.left(first).toUpper() + text.mid(first);
    }
    return ReportText(text);
}

QString ApplicationTitle(QStringView executablePath) {
    // Without a slash lastIndexOf gives -1, and mid(0) keeps the whole path; a name that begins
    // with a dot is cut to nothing and gives an empty title.
    const qsizetype slash = executablePath.lastIndexOf(u'/');
    QStringView name = executablePath.mid(slash + 1);
    const qsizetype dot = name.indexOf(u'.');
    if (dot >= 0) name = name.left(dot);
    if (name.isEmpty()) return {};
    return name.left(1).toString() + name.mid(1).toString().toLower();
}

void MessageBoxReporter::Show(const QString& caption, const QString& text) {
    QMessageBox::critical(nullptr, caption, text, QMessageBox::Ok);
}

} // namespace mirl
