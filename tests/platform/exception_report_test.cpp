// The standard exception report: its text and caption rules, and the application object that
// reports an exception escaping an event handler and goes on with the next event.
#include "mirl/platform/exception_report.hpp"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

#include <gtest/gtest.h>

#include <stdexcept>

#include "mirl/platform/application.hpp"
#include "widget_test_support.hpp"

namespace mirl::test {
namespace {

struct Case {
    const char16_t* input;
    const char16_t* expected;
};

TEST(ReportText, AppendsAFullStopAfterACharacterThatSortsAfterIt) {
    const Case cases[] = {
        {u"Stream read error", u"Stream read error."},
        {u"Cannot open file Mirl004a.bmp", u"Cannot open file Mirl004a.bmp."},
        {u"Bitmap image is not valid", u"Bitmap image is not valid."},
        {u"Error 42", u"Error 42."},               // a digit sorts after "."
        {u"a/", u"a/."},                           // "/" is the character right after "."
        {u"Gr\u00f6\u00dfe", u"Gr\u00f6\u00dfe."}, // so does every letter beyond ASCII
        {u"Done.", u"Done."},
        {u"Stop!", u"Stop!"},
        {u"a,", u"a,"},
        {u"a-", u"a-"}, // "-" is the character right before "."
        {u"a ", u"a "},
        {u"line\n", u"line\n"},
        {u"", u""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ReportText(QString::fromUtf16(c.input)), QString::fromUtf16(c.expected))
            << QString::fromUtf16(c.input).toStdString();
    }
}

TEST(ApplicationTitle, IsTheFileNameCutAtItsFirstDotWithTheRestInLowerCase) {
    const Case cases[] = {
        {u"/usr/local/bin/mirl005", u"mirl005"},
        {u"/opt/MIRL005.EXE", u"Mirl005"},
        {u"Mirl005", u"Mirl005"},
        {u"/a/b.c/Mirl.tar.gz", u"Mirl"}, // a dot in a folder name does not count
        {u"/x/\u00c4BC", u"\u00c4bc"},
        {u"/x/.hidden", u""},
        {u"", u""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ApplicationTitle(QString::fromUtf16(c.input)), QString::fromUtf16(c.expected))
            << QString::fromUtf16(c.input).toStdString();
    }
}

TEST(ApplicationReport, ShowsTheMessageUnderTheExecutablesTitle) {
    Reports().reports.clear();
    Application::instance().ReportException("Stream read error");
    ASSERT_EQ(Reports().reports.size(), 1u);
    EXPECT_EQ(Reports().reports[0].caption, QStringLiteral("exception_report_test"));
    EXPECT_EQ(Reports().reports[0].text, QStringLiteral("Stream read error."));
}

TEST(ErrorSentence, AnErrorIsASentenceStartingWithACapitalOfAnyScript) {
    const struct {
        Error error;
        const char16_t* expected;
    } cases[] = {
        {Error("cannot write 'a.toml': No space left on device"),
         u"Cannot write 'a.toml': No space left on device."},
        {Error("recording stopped: cannot write 'a'"), u"Recording stopped: cannot write 'a'"},
        {Error("\u00e9criture impossible"), u"\u00c9criture impossible."}, // two bytes in UTF-8
        {Error("\u0444\u0430\u0439\u043b"), u"\u0424\u0430\u0439\u043b."}, // Cyrillic
        {Error("\U0001e922 adlam"),
         u"\U0001e900 adlam."},    // a letter beyond U+FFFF, two UTF-16 units
        {Error("\u00df"), u"SS."}, // a capital longer than its letter
        {Error("42 files"), u"42 files."},
        {Error("Already a sentence."), u"Already a sentence."},
        {Error(""), u""},
        // An error about a place in a file starts with the file's name, which keeps its case.
        {Error("unknown key 'x'", "examples/shock.toml", 3, 1),
         u"examples/shock.toml:3:1: unknown key 'x'"},
        {Error("cannot read: No such file or directory", "a.toml"),
         u"a.toml: cannot read: No such file or directory."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ErrorSentence(c.error).toStdString(),
                  QString::fromUtf16(c.expected).toStdString());
    }
}

TEST(ApplicationReport, AnErrorGoesToTheSameReporterUnderItsCaption) {
    Reports().reports.clear();
    Application::instance().ReportError(Error("cannot write 'x': Permission denied"));
    Application::instance().ReportError(Error("cannot write 'y': Disk full"),
                                        QStringLiteral("Mirl Trends"));
    ASSERT_EQ(Reports().reports.size(), 2u);
    EXPECT_EQ(Reports().reports[0].caption, QStringLiteral("exception_report_test"));
    EXPECT_EQ(Reports().reports[0].text, QStringLiteral("Cannot write 'x': Permission denied."));
    EXPECT_EQ(Reports().reports[1].caption, QStringLiteral("Mirl Trends"));
    EXPECT_EQ(Reports().reports[1].text, QStringLiteral("Cannot write 'y': Disk full."));
}

/// Throws from its handler of the first two events it gets, then handles them.
class FailingReceiver final : public QObject {
public:
    static QEvent::Type Type() {
        static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
        return type;
    }

    bool event(QEvent* event) override {
        if (event->type() != Type()) return QObject::event(event);
        ++received;
        if (received == 1) throw std::runtime_error("Handler failed");
        if (received == 2) throw 42;
        return true;
    }

    int received = 0;
};

TEST(ApplicationReport, AnExceptionFromAnEventHandlerIsReportedAndTheNextEventFollows) {
    Reports().reports.clear();
    FailingReceiver receiver;
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::postEvent(&receiver, new QEvent(FailingReceiver::Type()));
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(receiver.received, 3);
    ASSERT_EQ(Reports().reports.size(), 2u);
    EXPECT_EQ(Reports().reports[0].text, QStringLiteral("Handler failed."));
    EXPECT_EQ(Reports().reports[1].text, QStringLiteral("Unknown exception."));
}

} // namespace
} // namespace mirl::test
