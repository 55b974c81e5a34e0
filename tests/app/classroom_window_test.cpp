// The classroom window beside the main window: a dialog of it, placed clear of its controls and
// of the trends window; the address, the join code and a QR code of the address; the list of
// students following joins, changes, refusals and departures; and the teacher's role menus,
// Remove buttons and freeze box acting on the students' connections. The students are real
// WebSocket clients of the classroom's server on the loopback.
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QTcpSocket>
#include <QTest>
#include <QUrl>
#include <QWebSocket>
#include <QWindow>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "mirl/app/classroom_session.hpp"
#include "mirl/app/classroom_window.hpp"
#include "mirl/app/trends_window.hpp"
#include "mirl/classroom/classroom_server.hpp"
#include "mirl/classroom/qr_code.hpp"
#include "window_test_support.hpp"

namespace mirl::test {
namespace {

constexpr int kWait = 5000; ///< ms any one wait may take

// The list's columns, as the teacher reads them.
enum Column { kName, kRole, kChanges, kRefused, kConnected, kRemove };

/// A student's page: a WebSocket from the page's own origin, and what it has been sent.
class Student {
public:
    explicit Student(const ClassroomServer& server)
        : origin_(QStringLiteral("http://127.0.0.1:") + QString::number(server.port())),
          socket_(origin_) {
        QObject::connect(&socket_, &QWebSocket::textMessageReceived, [this](const QString& text) {
            messages_.push_back(QJsonDocument::fromJson(text.toUtf8()).object());
            ++received_[messages_.back().value(QStringLiteral("kind")).toString()];
        });
        socket_.open(QUrl(QStringLiteral("ws://127.0.0.1:") + QString::number(server.port()) +
                          QStringLiteral("/ws")));
    }

    bool Open() {
        return QTest::qWaitFor([&] { return socket_.state() == QAbstractSocket::ConnectedState; },
                               kWait);
    }

    void Send(const QJsonObject& message) {
        socket_.sendTextMessage(QString::fromUtf8(QJsonDocument(message).toJson()));
    }

    /// The next message of `kind`, skipping others; nothing when none comes in time.
    std::optional<QJsonObject> Next(const QString& kind) {
        std::optional<QJsonObject> found;
        (void)QTest::qWaitFor([&] { return (found = Taken(kind)).has_value(); }, kWait);
        return found;
    }

    /// The next message of `kind` already come, skipping others; nothing when none has.
    std::optional<QJsonObject> Taken(const QString& kind) {
        while (!messages_.empty()) {
            const QJsonObject message = messages_.front();
            messages_.pop_front();
            if (message.value(QStringLiteral("kind")).toString() == kind) return message;
        }
        return std::nullopt;
    }

    /// How many messages of `kind` have come in all.
    int Received(const QString& kind) const {
        const auto found = received_.find(kind);
        return found == received_.end() ? 0 : found->second;
    }

    bool Closed() {
        return QTest::qWaitFor([&] { return socket_.state() == QAbstractSocket::UnconnectedState; },
                               kWait);
    }

    QWebSocket& socket() { return socket_; }

private:
    QString origin_;
    QWebSocket socket_;
    std::deque<QJsonObject> messages_;
    std::map<QString, int> received_;
};

QJsonObject Join(const QString& name, const QString& role) {
    return {{QStringLiteral("kind"), QStringLiteral("join")},
            {QStringLiteral("code"), QStringLiteral("314159")},
            {QStringLiteral("name"), name},
            {QStringLiteral("role"), role}};
}

QJsonObject Change(const QString& control, const QString& text) {
    return {{QStringLiteral("kind"), QStringLiteral("change")},
            {QStringLiteral("control"), control},
            {QStringLiteral("text"), text}};
}

class ClassroomWindowTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        ClassroomSettings settings;
        settings.address = QHostAddress(QHostAddress::LocalHost);
        settings.code = "314159";
        session = std::make_unique<ClassroomSession>(*window, settings);
        const Status started = session->Start();
        ASSERT_TRUE(started) << started.error().what;
        session->ShowPanel();
        ASSERT_NE(session->panel(), nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(session->panel()));
    }

    void TearDown() override {
        students.clear();
        session.reset();
        WindowTest::TearDown();
    }

    ClassroomWindow& panel() { return *session->panel(); }
    QTableWidget& table() { return ChildOf<QTableWidget>(panel(), QStringLiteral("students")); }

    /// A student who joined as `role`; fails the test when the welcome does not come.
    Student& Joined(const QString& name, const QString& role) {
        students.push_back(std::make_unique<Student>(session->server()));
        Student& student = *students.back();
        EXPECT_TRUE(student.Open());
        student.Send(Join(name, role));
        EXPECT_TRUE(student.Next(QStringLiteral("welcome")).has_value()) << name.toStdString();
        return student;
    }

    /// The row of the student called `name`; -1 when the list has none.
    int RowOf(const QString& name) {
        for (int row = 0; row < table().rowCount(); ++row) {
            if (table().item(row, kName) != nullptr && table().item(row, kName)->text() == name) {
                return row;
            }
        }
        return -1;
    }

    QString Cell(const QString& name, Column column) {
        const int row = RowOf(name);
        if (row < 0) return {};
        if (column == kRole) {
            return static_cast<QComboBox*>(table().cellWidget(row, kRole))->currentText();
        }
        return table().item(row, column)->text();
    }

    /// Waits until the list shows `text` in the student's `column`.
    bool Shows(const QString& name, Column column, const QString& text) {
        return QTest::qWaitFor([&] { return Cell(name, column) == text; }, kWait);
    }

    /// The next message of `kind` to `student` while the market runs; nothing when none comes
    /// in time.
    std::optional<QJsonObject> NextWhileRunning(Student& student, const QString& kind) {
        std::optional<QJsonObject> found;
        (void)QTest::qWaitFor(
            [&] {
                RunTicks(50); // a dashboard redraw, and with it a trend picture when one is due
                return (found = student.Taken(kind)).has_value();
            },
            kWait);
        return found;
    }

    std::unique_ptr<ClassroomSession> session;
    std::vector<std::unique_ptr<Student>> students;
};

/// The picture a "trend" message carries, as its PNG file decodes; a null image when it does
/// not, or is not of the size the message gives.
QImage PictureOf(const QJsonObject& trend) {
    if (trend.value(QStringLiteral("type")).toString() != QStringLiteral("image/png")) return {};
    const QByteArray png =
        QByteArray::fromBase64(trend.value(QStringLiteral("image")).toString().toLatin1());
    if (!png.startsWith("\x89PNG\r\n\x1a\n")) return {};
    const QImage image = QImage::fromData(png, "PNG");
    const QSize size(trend.value(QStringLiteral("width")).toInt(),
                     trend.value(QStringLiteral("height")).toInt());
    return image.size() == size ? image : QImage();
}

/// True when `image` has a pixel of `colour` (the chart draws each variable in its gauge's).
bool HasColour(const QImage& image, QRgb colour) {
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x) {
            if ((line[x] & 0xffffff) == (colour & 0xffffff)) return true;
        }
    }
    return false;
}

/// The classroom beside the maximised main window, as the program starts it, its window not
/// shown yet.
class ClassroomPlacementTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        window->ShowMaximised();
        ASSERT_TRUE(window->isVisible());
        ClassroomSettings settings;
        settings.address = QHostAddress(QHostAddress::LocalHost);
        session = std::make_unique<ClassroomSession>(*window, settings);
        const Status started = session->Start();
        ASSERT_TRUE(started) << started.error().what;
    }

    void TearDown() override {
        session.reset();
        WindowTest::TearDown();
    }

    ClassroomWindow& ShownPanel() {
        session->ShowPanel();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(session->panel()));
        return *session->panel();
    }

    TrendsWindow& ShownTrends() {
        window->ShowTrends();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window->Trends()));
        return *window->Trends();
    }

    /// The window stands on the screen beside the main window, over neither its caption (the
    /// top of its client area) nor its controls.
    void ExpectBeside(const QWidget& side) {
        const QRect frame = side.frameGeometry();
        const std::string title = side.windowTitle().toStdString();
        EXPECT_TRUE(window->screen()->availableGeometry().contains(frame)) << title;
        EXPECT_FALSE(frame.intersects(window->ControlsOnScreen())) << title;
        EXPECT_GE(frame.top(), window->mapToGlobal(QPoint(0, 0)).y()) << title;
    }

    /// Opens `first`, then the other of the classroom window and the trends window (`first`
    /// hidden meanwhile when it is the classroom window, which F3 hides): the two stand clear of
    /// each other, the first where it was, made lower at most. Hidden and shown again, each is
    /// where it was.
    void ExpectClearOfEachOther(bool panelFirst) {
        QWidget& first = panelFirst ? static_cast<QWidget&>(ShownPanel()) : ShownTrends();
        const QRect firstAlone = first.frameGeometry();
        ExpectBeside(first);
        if (panelFirst) session->TogglePanel();
        QWidget& second = panelFirst ? static_cast<QWidget&>(ShownTrends()) : ShownPanel();
        if (panelFirst) session->TogglePanel();
        ASSERT_TRUE(first.isVisible() && second.isVisible());
        ExpectBeside(first);
        ExpectBeside(second);
        EXPECT_FALSE(first.frameGeometry().intersects(second.frameGeometry()));
        EXPECT_EQ(first.frameGeometry().topLeft(), firstAlone.topLeft());
        EXPECT_EQ(first.frameGeometry().width(), firstAlone.width());
        EXPECT_LE(first.frameGeometry().height(), firstAlone.height());

        const QRect firstPlaced = first.frameGeometry();
        const QRect secondPlaced = second.frameGeometry();
        session->TogglePanel();
        window->ToggleTrends();
        EXPECT_FALSE(first.isVisible() || second.isVisible());
        window->ToggleTrends();
        session->TogglePanel();
        ASSERT_TRUE(first.isVisible() && second.isVisible());
        EXPECT_EQ(first.frameGeometry(), firstPlaced);
        EXPECT_EQ(second.frameGeometry(), secondPlaced);
    }

    std::unique_ptr<ClassroomSession> session;
};

// A dialog of the main window, which the window manager keeps above it, beside it.
TEST_F(ClassroomPlacementTest, TheWindowIsADialogOfTheMainWindowBesideIt) {
    ClassroomWindow& panel = ShownPanel();
    EXPECT_EQ(panel.windowType(), Qt::Dialog);
    EXPECT_EQ(panel.parentWidget(), window.get());
    ASSERT_NE(panel.windowHandle(), nullptr);
    EXPECT_EQ(panel.windowHandle()->transientParent(), window->windowHandle());
    ExpectBeside(panel);
}

// Opened in either order, the classroom window and the trends window stand clear of each other,
// a hidden one's place kept for it.
TEST_F(ClassroomPlacementTest, TheTrendsWindowOpenedAfterKeepsClear) {
    ExpectClearOfEachOther(true);
}

TEST_F(ClassroomPlacementTest, TheClassroomWindowOpenedAfterKeepsClear) {
    ExpectClearOfEachOther(false);
}

// Placed once, a window is shown again where the user has left it.
TEST_F(ClassroomPlacementTest, AMovedWindowIsShownAgainWhereItWasLeft) {
    ClassroomWindow& panel = ShownPanel();
    const QPoint moved = panel.pos() - QPoint(100, 0);
    panel.move(moved);
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel.pos() == moved; }));
    session->TogglePanel();
    ASSERT_FALSE(panel.isVisible());
    session->TogglePanel();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    EXPECT_EQ(panel.pos(), moved);
}

TEST_F(ClassroomWindowTest, ShowsTheAddressTheCodeAndTheAddressAsAQrCode) {
    const QString address =
        QStringLiteral("http://127.0.0.1:") + QString::number(session->server().port()) + u'/';
    EXPECT_EQ(panel().windowTitle(), QStringLiteral("Mirl Classroom"));
    EXPECT_EQ(ChildOf<QLabel>(panel(), QStringLiteral("address")).text(),
              QStringLiteral("Open ") + address);
    EXPECT_EQ(ChildOf<QLabel>(panel(), QStringLiteral("code")).text(),
              QStringLiteral("Join code: 314159"));

    // The picture is a QR code: a light border of four modules, then a square of 17 + 4v modules
    // (v the version) with the three finder patterns in its corners but the bottom right one.
    const QImage picture = ChildOf<QLabel>(panel(), QStringLiteral("qr"))
                               .pixmap()
                               .toImage()
                               .convertToFormat(QImage::Format_Grayscale8);
    ASSERT_FALSE(picture.isNull());
    ASSERT_EQ(picture.width(), picture.height());
    int border = 0;
    while (border < picture.width() && qGray(picture.pixel(border, border)) > 128)
        ++border;
    ASSERT_EQ(border % 4, 0);
    const int module = border / 4;
    ASSERT_GT(module, 0);
    ASSERT_EQ(picture.width() % module, 0);
    const int modules = picture.width() / module - 8;
    ASSERT_GE(modules, 21);
    ASSERT_EQ((modules - 17) % 4, 0);
    const auto dark = [&](int x, int y) {
        return qGray(picture.pixel((x + 4) * module + module / 2, (y + 4) * module + module / 2)) <
               128;
    };
    for (int i = -4; i < modules + 4; ++i) {
        for (const int edge : {-4, -1, modules, modules + 3}) {
            EXPECT_FALSE(dark(i, edge)) << "border at " << i << ", " << edge;
            EXPECT_FALSE(dark(edge, i)) << "border at " << edge << ", " << i;
        }
    }
    // A finder: a dark ring of 7 modules, a light ring, a dark 3 x 3 core; light around it.
    const auto finder = [&](int left, int top) {
        for (int y = -1; y <= 7; ++y) {
            for (int x = -1; x <= 7; ++x) {
                if (left + x < 0 || top + y < 0 || left + x >= modules || top + y >= modules) {
                    continue;
                }
                const int ring = std::max(std::abs(2 * x - 6), std::abs(2 * y - 6)) / 2;
                if (dark(left + x, top + y) != (ring == 3 || ring <= 1)) return false;
            }
        }
        return true;
    };
    EXPECT_TRUE(finder(0, 0));
    EXPECT_TRUE(finder(modules - 7, 0));
    EXPECT_TRUE(finder(0, modules - 7));
    EXPECT_FALSE(finder(modules - 7, modules - 7));

    // Its modules are those of the address, and not of another text.
    const std::optional<QrCode> code = EncodeQr(address.toStdString());
    const std::optional<QrCode> other = EncodeQr("http://127.0.0.1:1/");
    ASSERT_TRUE(code.has_value() && other.has_value());
    ASSERT_EQ(code->size, modules);
    bool same = true;
    bool sameAsOther = other->size == modules;
    for (int y = 0; y < modules; ++y) {
        for (int x = 0; x < modules; ++x) {
            same = same && code->Dark(x, y) == dark(x, y);
            sameAsOther = sameAsOther && other->Dark(x, y) == dark(x, y);
        }
    }
    EXPECT_TRUE(same);
    EXPECT_FALSE(sameAsOther);
}

TEST_F(ClassroomWindowTest, TheListFollowsJoinsChangesRefusalsAndDepartures) {
    EXPECT_EQ(table().rowCount(), 0);
    Student& ana = Joined(QStringLiteral("Ana"), QStringLiteral("plant"));
    ASSERT_TRUE(Shows(QStringLiteral("Ana"), kConnected, QStringLiteral("yes")));
    EXPECT_EQ(Cell(QStringLiteral("Ana"), kRole), QStringLiteral("plant"));
    EXPECT_EQ(Cell(QStringLiteral("Ana"), kChanges), QStringLiteral("0"));
    EXPECT_EQ(Cell(QStringLiteral("Ana"), kRefused), QStringLiteral("0"));

    // A name is shown as written, whatever it holds.
    Joined(QStringLiteral("<b>Bo</b> & Zoé"), QStringLiteral("watcher"));
    ASSERT_TRUE(Shows(QStringLiteral("<b>Bo</b> & Zoé"), kRole, QStringLiteral("watcher")));
    EXPECT_EQ(table().rowCount(), 2);

    ana.Send(Change(QStringLiteral("SrefVm"), QStringLiteral("900")));
    ASSERT_TRUE(ana.Next(QStringLiteral("applied")).has_value());
    EXPECT_TRUE(Shows(QStringLiteral("Ana"), kChanges, QStringLiteral("1")));
    EXPECT_EQ(EditOf(*window, ControlId::SrefVm).text(), QStringLiteral("900"));

    ana.Send(Change(QStringLiteral("SUw"), QStringLiteral("5")));
    ASSERT_TRUE(ana.Next(QStringLiteral("refused")).has_value());
    EXPECT_TRUE(Shows(QStringLiteral("Ana"), kRefused, QStringLiteral("1")));
    EXPECT_EQ(Cell(QStringLiteral("Ana"), kChanges), QStringLiteral("1"));

    ana.socket().close();
    EXPECT_TRUE(Shows(QStringLiteral("Ana"), kConnected, QStringLiteral("no")));
    EXPECT_EQ(RowOf(QStringLiteral("Ana")), 0) << "a student who left stays on the list";
}

TEST_F(ClassroomWindowTest, TheTeachersRoleMenuFreezeBoxAndRemoveButtonReachTheStudents) {
    Student& ana = Joined(QStringLiteral("Ana"), QStringLiteral("plant"));
    Student& bo = Joined(QStringLiteral("Bo"), QStringLiteral("watcher"));
    ASSERT_TRUE(Shows(QStringLiteral("Bo"), kConnected, QStringLiteral("yes")));

    // Bo becomes the wage-income consumer from the role menu, as the teacher steps through it
    // with the keyboard: each role stepped on is Bo's in turn, the last one stays.
    auto& role = *static_cast<QComboBox*>(table().cellWidget(RowOf(QStringLiteral("Bo")), kRole));
    role.setFocus();
    QTest::keyClick(&role, Qt::Key_Down);
    QTest::keyClick(&role, Qt::Key_Down);
    ASSERT_EQ(role.currentText(), QStringLiteral("wage-income consumer"));
    for (const char* expected : {"plant", "wage"}) {
        const std::optional<QJsonObject> you = bo.Next(QStringLiteral("you"));
        ASSERT_TRUE(you.has_value()) << expected;
        EXPECT_EQ(you->value(QStringLiteral("role")).toString(), QString::fromLatin1(expected));
    }
    bo.Send(Change(QStringLiteral("SUw"), QStringLiteral("0.5")));
    ASSERT_TRUE(bo.Next(QStringLiteral("applied")).has_value());
    EXPECT_TRUE(Shows(QStringLiteral("Bo"), kChanges, QStringLiteral("1")));

    // The freeze box: every student is told, and a change is refused and counted.
    QCheckBox& freeze = ChildOf<QCheckBox>(panel(), QStringLiteral("freeze"));
    freeze.setFocus();
    QTest::keyClick(&freeze, Qt::Key_Space);
    EXPECT_TRUE(freeze.isChecked());
    for (Student* student : {&ana, &bo}) {
        const std::optional<QJsonObject> told = student->Next(QStringLiteral("you"));
        ASSERT_TRUE(told.has_value());
        EXPECT_TRUE(told->value(QStringLiteral("frozen")).toBool());
    }
    ana.Send(Change(QStringLiteral("SrefVm"), QStringLiteral("800")));
    const std::optional<QJsonObject> refused = ana.Next(QStringLiteral("refused"));
    ASSERT_TRUE(refused.has_value());
    EXPECT_EQ(refused->value(QStringLiteral("reason")).toString(), QStringLiteral("frozen"));
    EXPECT_TRUE(Shows(QStringLiteral("Ana"), kRefused, QStringLiteral("1")));
    QTest::keyClick(&freeze, Qt::Key_Space);
    const std::optional<QJsonObject> thawed = ana.Next(QStringLiteral("you"));
    ASSERT_TRUE(thawed.has_value());
    EXPECT_FALSE(thawed->value(QStringLiteral("frozen")).toBool());

    // Remove: the row goes, and the student's connection ends with the teacher's close code.
    auto& remove =
        *static_cast<QPushButton*>(table().cellWidget(RowOf(QStringLiteral("Ana")), kRemove));
    QTest::mouseClick(&remove, Qt::LeftButton);
    ASSERT_TRUE(ana.Closed());
    EXPECT_EQ(static_cast<int>(ana.socket().closeCode()), 4001);
    EXPECT_TRUE(QTest::qWaitFor([&] { return RowOf(QStringLiteral("Ana")) < 0; }, kWait));
    EXPECT_EQ(table().rowCount(), 1);
    EXPECT_EQ(Cell(QStringLiteral("Bo"), kRole), QStringLiteral("wage-income consumer"));
}

TEST_F(ClassroomWindowTest, StudentsFollowTheWindowThroughAReset) {
    Student& ana = Joined(QStringLiteral("Ana"), QStringLiteral("plant"));
    // The state the students see follows each change of a control's text, before a reset and
    // after it, when the window starts a new session.
    const auto shows = [&](const QString& text) {
        for (;;) {
            const std::optional<QJsonObject> state = ana.Next(QStringLiteral("state"));
            if (!state) return false;
            const QJsonObject texts = state->value(QStringLiteral("texts")).toObject();
            if (texts.value(QStringLiteral("SrefVm")).toString() == text) return true;
        }
    };
    ana.Send(Change(QStringLiteral("SrefVm"), QStringLiteral("900")));
    ASSERT_TRUE(ana.Next(QStringLiteral("applied")).has_value());
    EXPECT_TRUE(shows(QStringLiteral("900")));
    window->Reset();
    ana.Send(Change(QStringLiteral("SrefVm"), QStringLiteral("800")));
    ASSERT_TRUE(ana.Next(QStringLiteral("applied")).has_value());
    EXPECT_TRUE(shows(QStringLiteral("800")));
    EXPECT_TRUE(Shows(QStringLiteral("Ana"), kChanges, QStringLiteral("2")));
}

TEST_F(ClassroomWindowTest, EachSectorsStudentsAreSentItsTrendPictureAndWatchersNone) {
    Student& ana = Joined(QStringLiteral("Ana"), QStringLiteral("plant"));
    Student& bo = Joined(QStringLiteral("Bo"), QStringLiteral("wage"));
    Student& cy = Joined(QStringLiteral("Cy"), QStringLiteral("watcher"));
    const auto sectorOf = [](const QJsonObject& trend) {
        return trend.value(QStringLiteral("sector")).toString().toStdString();
    };
    // Each picture shows its own sector's variables in their gauges' colours: the plant's Inv
    // Fund is yellow, the wage-income consumer's hours/day blue; the capital-income consumer has
    // neither.
    const QRgb yellow = qRgb(255, 255, 0);
    const QRgb blue = qRgb(0, 0, 255);

    std::optional<QJsonObject> first = NextWhileRunning(ana, QStringLiteral("trend"));
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(sectorOf(*first), "plant");
    EXPECT_GT(first->value(QStringLiteral("tick")).toDouble(), 0);
    const QImage plant = PictureOf(*first);
    ASSERT_FALSE(plant.isNull()) << "a PNG file of the size the message gives";
    EXPECT_TRUE(HasColour(plant, yellow));
    EXPECT_FALSE(HasColour(plant, blue));

    const std::optional<QJsonObject> wage = NextWhileRunning(bo, QStringLiteral("trend"));
    ASSERT_TRUE(wage.has_value());
    EXPECT_EQ(sectorOf(*wage), "wage");
    const QImage wagePicture = PictureOf(*wage);
    ASSERT_FALSE(wagePicture.isNull());
    EXPECT_TRUE(HasColour(wagePicture, blue));
    EXPECT_FALSE(HasColour(wagePicture, yellow));

    // Ana's next picture is a newer one of the plant; Bo has had only the wage's, Cy none.
    const std::optional<QJsonObject> second = NextWhileRunning(ana, QStringLiteral("trend"));
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(sectorOf(*second), "plant");
    EXPECT_GT(second->value(QStringLiteral("tick")).toDouble(),
              first->value(QStringLiteral("tick")).toDouble());
    while (const std::optional<QJsonObject> more = bo.Taken(QStringLiteral("trend")))
        EXPECT_EQ(sectorOf(*more), "wage");
    EXPECT_EQ(cy.Received(QStringLiteral("trend")), 0) << "a watcher is sent no trend";

    // The teacher makes Cy the capital-income consumer: the capital's pictures follow.
    const mirl::Student* cyOnRoster = nullptr;
    for (const mirl::Student& student : session->server().roster().students()) {
        if (student.name == "Cy") cyOnRoster = &student;
    }
    ASSERT_NE(cyOnRoster, nullptr);
    session->server().SetRole(cyOnRoster->id, Role::CapitalConsumer);
    const std::optional<QJsonObject> capital = NextWhileRunning(cy, QStringLiteral("trend"));
    ASSERT_TRUE(capital.has_value());
    EXPECT_EQ(sectorOf(*capital), "capital");
    const QImage capitalPicture = PictureOf(*capital);
    ASSERT_FALSE(capitalPicture.isNull());
    EXPECT_FALSE(HasColour(capitalPicture, yellow));
    EXPECT_FALSE(HasColour(capitalPicture, blue));

    // A new session: the pictures start again from its first ticks.
    window->Reset();
    std::optional<QJsonObject> after;
    do {
        after = NextWhileRunning(ana, QStringLiteral("trend"));
        ASSERT_TRUE(after.has_value());
    } while (after->value(QStringLiteral("tick")).toDouble() >=
             second->value(QStringLiteral("tick")).toDouble());
    EXPECT_FALSE(PictureOf(*after).isNull());
}

TEST_F(ClassroomWindowTest, APortInUseIsReportedWithTheOptionThatChoosesAnother) {
    // This classroom holds its port; a second one asked to serve there is refused at once.
    const quint16 port = session->server().port();
    ClassroomSettings settings;
    settings.address = QHostAddress(QHostAddress::LocalHost);
    settings.port = port;
    ClassroomHooks hooks;
    hooks.text = [](ControlId) { return QString(); };
    ClassroomServer second(settings, hooks, ".");
    const Status started = second.Start();
    ASSERT_FALSE(started) << "a second server on port " << port;
    const std::string shown = std::to_string(port);
    EXPECT_EQ(started.error().Text(), "cannot serve the classroom on 127.0.0.1:" + shown +
                                          ": port " + shown +
                                          " is already in use by another program; choose "
                                          "another with --classroom=PORT");
}

TEST_F(ClassroomWindowTest, EndsWithEveryKindOfConnectionStillOpen) {
    const quint16 port = session->server().port();
    // A page's connection kept open after its answer, one that has sent half a head, a socket
    // that has not joined and a student: the classroom ends while all of them are open.
    QTcpSocket page;
    page.connectToHost(QHostAddress(QHostAddress::LocalHost), port);
    ASSERT_TRUE(page.waitForConnected(kWait));
    page.write("GET / HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port) + "\r\n\r\n");
    ASSERT_TRUE(QTest::qWaitFor([&] { return page.bytesAvailable() > 0; }, kWait));
    EXPECT_TRUE(page.readAll().startsWith("HTTP/1.1 200"));
    QTcpSocket half;
    half.connectToHost(QHostAddress(QHostAddress::LocalHost), port);
    ASSERT_TRUE(half.waitForConnected(kWait));
    half.write("GET / HTTP/1.1\r\nHo");
    Student unjoined(session->server());
    ASSERT_TRUE(unjoined.Open());
    Student& ana = Joined(QStringLiteral("Ana"), QStringLiteral("plant"));
    ASSERT_EQ(page.state(), QAbstractSocket::ConnectedState);

    session.reset();
    for (QAbstractSocket* socket :
         {static_cast<QAbstractSocket*>(&page), static_cast<QAbstractSocket*>(&half)}) {
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return socket->state() == QAbstractSocket::UnconnectedState; }, kWait));
    }
    EXPECT_TRUE(unjoined.Closed());
    EXPECT_TRUE(ana.Closed());
}

} // namespace
} // namespace mirl::test
