/*
 * Shows how to join the class and a table of its students, with controls that act on the server
 * directly. The table is changed only by Refresh, which reads the roster anew; rosterChanged
 * merely starts a timer, so a burst of changes costs one pass. Refresh compares the roster with
 * shown_, the student ids in row order, has Rebuild remake the rows from the first difference on,
 * then fills in the values of the whole table.
 */
#include "mirl/app/classroom_window.hpp"

#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <chrono>

#include "mirl/classroom/classroom_server.hpp"
#include "mirl/classroom/qr_code.hpp"
#include "mirl/qtext/qt_string.hpp"

namespace mirl {

namespace {

constexpr int kQrModulePixels = 6;
constexpr int kQrQuietModules = 4; // the white border a reader needs around the code
constexpr std::chrono::milliseconds kRefreshInterval{250};
/// The least size it asks for: room for a class's list below the address, the code and the QR code.
constexpr QSize kWantedSize{640, 560};

enum Column { kName, kRole, kChanges, kRefused, kConnected, kRemove, kColumnCount };

// Draws one pixel a module and then enlarges the image: a code of 21 modules becomes 21 + 2 * 4 =
// 29 a side, scaled to 29 * 6 = 174 pixels. Text that cannot be encoded gives a null pixmap.
QPixmap QrPicture(const QString& text) {
    const std::optional<QrCode> code = EncodeQr(text.toStdString());
    if (!code) return {};
    const int side = code->size + 2 * kQrQuietModules;
    QImage image(side, side, QImage::Format_Mono);
    // In a mono image with Qt's default colour table 1 is white and 0 black, so this also lays
    // down the quiet border.
    image.fill(1);
    for (int y = 0; y < code->size; ++y) {
        for (int x = 0; x < code->size; ++x) {
            if (code->Dark(x, y)) image.setPixel(x + kQrQuietModules, y + kQrQuietModules, 0);
        }
    }
    return QPixmap::fromImage(image.scaled(side * kQrModulePixels, side * kQrModulePixels));
}

} // namespace

// A window of its own that belongs to the main window, as a dialog does, so that the window
// manager keeps it above the maximised main window however the user clicks there.
ClassroomWindow::ClassroomWindow(ClassroomServer& server, QWidget* parent)
    : QWidget(parent, Qt::Dialog), server_(server), address_(new QLabel(this)),
      code_(new QLabel(this)), qr_(new QLabel(this)),
      table_(new QTableWidget(0, kColumnCount, this)),
      freeze_(new QCheckBox(QStringLiteral("Freeze the students' controls"), this)),
      choose_(new QCheckBox(QStringLiteral("Students choose their roles when they join"), this)) {
    setObjectName(QStringLiteral("MirlClassroom"));
    setWindowTitle(QStringLiteral("Mirl Classroom"));

    address_->setObjectName(QStringLiteral("address"));
    address_->setTextFormat(Qt::PlainText);
    address_->setText(QStringLiteral("Open ") + server_.address());
    address_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    code_->setObjectName(QStringLiteral("code"));
    code_->setTextFormat(Qt::PlainText);
    code_->setText(QStringLiteral("Join code: ") + ToQString(server_.code()));
    QFont big = code_->font();
    big.setPointSize(big.pointSize() * 2);
    big.setBold(true);
    code_->setFont(big);
    qr_->setObjectName(QStringLiteral("qr"));
    qr_->setPixmap(QrPicture(server_.address()));

    table_->setObjectName(QStringLiteral("students"));
    table_->setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("Role"),
                                       QStringLiteral("Changes"), QStringLiteral("Refused"),
                                       QStringLiteral("Connected"), QString()});
    table_->horizontalHeader()->setSectionResizeMode(kName, QHeaderView::Stretch);
    table_->verticalHeader()->hide();
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionMode(QAbstractItemView::NoSelection);

    freeze_->setObjectName(QStringLiteral("freeze"));
    choose_->setObjectName(QStringLiteral("choose"));
    // Set before the signal is connected, so that showing the server's present setting does not
    // send it back.
    choose_->setChecked(server_.roster().studentsChooseRoles());
    connect(freeze_, &QCheckBox::toggled, this, [this](bool on) { server_.SetFrozen(on); });
    connect(choose_, &QCheckBox::toggled, this,
            [this](bool on) { server_.SetStudentsChooseRoles(on); });

    auto* top = new QHBoxLayout;
    auto* words = new QVBoxLayout;
    words->addWidget(address_);
    words->addWidget(code_);
    words->addWidget(freeze_);
    words->addWidget(choose_);
    words->addStretch();
    top->addLayout(words, 1);
    top->addWidget(qr_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(table_, 1);
    resize(sizeHint());

    refresh_.setSingleShot(true);
    refresh_.setInterval(kRefreshInterval);
    connect(&refresh_, &QTimer::timeout, this, [this] { Refresh(); });
    connect(&server_, &ClassroomServer::rosterChanged, this, [this] {
        // A running timer is not restarted, or steady changes would keep putting the refresh off:
        // signals at 0, 100 and 200 ms give one refresh at about 250 ms.
        if (!refresh_.isActive()) refresh_.start();
    });
    Refresh();
}

QSize ClassroomWindow::sizeHint() const {
    return QWidget::sizeHint().expandedTo(kWantedSize);
}

void ClassroomWindow::Rebuild(std::size_t from) {
    // Rows up to `from` show the right students still; only the rest is made again, so that a
    // join (a row at the end) costs one row, however large the class.
    const std::vector<Student>& students = server_.roster().students();
    // Cutting the table first deletes the old rows with their items and cell widgets, so no
    // control bound to a former student's id is left.
    table_->setRowCount(static_cast<int>(from));
    shown_.resize(from);
    table_->setRowCount(static_cast<int>(students.size()));
    for (std::size_t index = from; index < students.size(); ++index) {
        const int row = static_cast<int>(index);
        const StudentId id = students[index].id;
        shown_.push_back(id);
        // Refresh writes into these items without a null check, so a new row needs all four; the
        // other two columns hold widgets.
        for (const int column : {kName, kChanges, kRefused, kConnected}) {
            table_->setItem(row, column, new QTableWidgetItem);
        }
        auto* role = new QComboBox;
        for (const RoleName& name : kRoleNames)
            role->addItem(ToQString(name.label));
        // The id is captured rather than the row, because a row's number changes when a student
        // above it is removed. activated fires only on a user's choice, so setCurrentIndex in
        // Refresh does not call SetRole.
        connect(role, &QComboBox::activated, this, [this, id](int choice) {
            server_.SetRole(id, kRoleNames[static_cast<std::size_t>(choice)].role);
        });
        table_->setCellWidget(row, kRole, role);
        auto* remove = new QPushButton(QStringLiteral("Remove"));
        // Rebuild runs later from the timer, not within this click, so the button is not deleted
        // while its own signal is being handled.
        connect(remove, &QPushButton::clicked, this, [this, id] { server_.Remove(id); });
        table_->setCellWidget(row, kRemove, remove);
    }
}

void ClassroomWindow::Refresh() {
    const std::vector<Student>& students = server_.roster().students();
    // With ids 1, 2, 3, 4 shown and 2 gone from the roster, same ends at 1 and the rows of 3 and 4
    // are made again. When only the last students left, same equals the roster's size and Rebuild
    // just cuts rows.
    std::size_t same = 0;
    while (same < students.size() && same < shown_.size() && students[same].id == shown_[same])
        ++same;
    if (same < students.size() || same < shown_.size()) Rebuild(same);
    for (int row = 0; row < static_cast<int>(students.size()); ++row) {
        const Student& student = students[static_cast<std::size_t>(row)];
        // Item texts are plain text: a name shows as it is written, whatever it holds.
        table_->item(row, kName)->setText(ToQString(student.name));
        table_->item(row, kChanges)->setText(QString::number(student.changes));
        table_->item(row, kRefused)->setText(QString::number(student.refused));
        table_->item(row, kConnected)
            ->setText(student.connected ? QStringLiteral("yes") : QStringLiteral("no"));
        auto* role = static_cast<QComboBox*>(table_->cellWidget(row, kRole));
        // The role's value serves as the list position, so kRoleNames must list the roles in the
        // order of their enum values.
        role->setCurrentIndex(static_cast<int>(student.role));
    }
}

} // namespace mirl
