#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "fake_counter.hpp"
#include "mirl/app/mirl005_window.hpp"
#include "mirl/model/parameter_table.hpp"
#include "mirl/platform/application.hpp"
#include "mirl/platform/client_area.hpp"
#include "mirl/platform/message_loop.hpp"
#include "mirl/platform/picture_box.hpp"
#include "mirl/platform/spin_edit.hpp"
#include "mirl/scenario/scenario.hpp"
#include "mirl/scenario/scenario_parser.hpp"
#include "widget_test_support.hpp"

namespace mirl::test {

/// The window's child of type T called `name`; throws (failing the test) when there is none.
template <typename T> T& ChildOf(const QWidget& window, const QString& name) {
    T* child = window.findChild<T*>(name);
    if (child == nullptr) throw std::runtime_error("no child called " + name.toStdString());
    return *child;
}

/// The spin edit of a control, found by the control's name.
inline SpinEdit& EditOf(const QWidget& window, ControlId id) {
    const std::string_view name = ControlOf(id).name;
    return ChildOf<SpinEdit>(window,
                             QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
}

inline ClientArea& ClientOf(const QWidget& window) {
    return ChildOf<ClientArea>(window, QString());
}

inline PictureBox& PictureOf(const QWidget& window) {
    return ChildOf<PictureBox>(window, QStringLiteral("Image1"));
}

/// Reads a scenario file; a failure to read it fails the test.
inline Scenario ReadScenario(const std::string& path) {
    Result<Scenario> read = ReadScenarioFile(path);
    if (!read) {
        ADD_FAILURE() << read.error().Text();
        return {};
    }
    return std::move(read).value();
}

/// The main window built in a fresh current directory (so that the picture file is the test's
/// business), with its own message loop and a fake counter.
class WindowTest : public ::testing::Test {
protected:
    static constexpr std::int64_t kFrequency = 3'579'545;
    static constexpr std::int64_t kStartReading = 777;

    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        previousFolder = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(folder.path()));
        PreparePicture();
        Reports().reports.clear();
        window = std::make_unique<TMirl005>(Application::instance(), loop, counter, Opening(),
                                            Settings());
    }

    void TearDown() override {
        window.reset();
        QDir::setCurrent(previousFolder);
    }

    /// Writes the current directory's picture file, if any, before the window is built.
    virtual void PreparePicture() {}

    /// The scenario the window opens with; none by default.
    virtual Scenario Opening() const { return {}; }

    /// The window's settings; all off by default.
    virtual WindowSettings Settings() const { return {}; }

    void WritePicture(const QByteArray& bytes) {
        QFile file(QStringLiteral("Mirl004a.bmp"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    /// One idle call of the window; returns what it left in `done`.
    bool Idle() {
        bool done = false;
        window->AppIdle(done);
        return done;
    }

    /// `ticks` idle calls, each of which must run a tick.
    void RunTicks(int ticks) {
        for (int i = 0; i < ticks; ++i)
            ASSERT_FALSE(Idle());
    }

    /// Shows the window with the given client size (the content fits, so no scroll bars).
    void ShowWithClientSize(QSize size) {
        window->resize(size);
        ASSERT_TRUE(ShowActive(*window));
        ASSERT_TRUE(QTest::qWaitFor([&] { return ClientOf(*window).ClientSize() == size; }));
    }

    QTemporaryDir folder;
    QString previousFolder;
    MessageLoop loop{Application::instance()};
    FakeCounter counter{kFrequency, {kStartReading}, kFrequency};
    std::unique_ptr<TMirl005> window;
};

} // namespace mirl::test
