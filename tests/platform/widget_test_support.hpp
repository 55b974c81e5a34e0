#pragma once

#include <QString>

#include <vector>

#include "mirl/platform/exception_report.hpp"

class QWidget;

namespace mirl::test {

/// Records exception reports instead of showing a modal box.
class RecordingReporter final : public ExceptionReporter {
public:
    struct Report {
        QString caption;
        QString text;
    };

    void Show(const QString& caption, const QString& text) override {
        reports.push_back({caption, text});
    }

    std::vector<Report> reports;
};

/// The reporter the test main gives the application for the whole run, so that no report can
/// block a test on a modal box.
RecordingReporter& Reports();

/// Shows `window` and makes it the active window, so that its widgets take the keyboard focus.
/// Returns false when the platform did not activate it.
bool ShowActive(QWidget& window);

} // namespace mirl::test
