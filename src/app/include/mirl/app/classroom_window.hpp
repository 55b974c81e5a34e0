#pragma once

#include <QTimer>
#include <QWidget>

#include <cstddef>
#include <vector>

#include "mirl/classroom/roster.hpp"

class QCheckBox;
class QLabel;
class QTableWidget;

namespace mirl {

class ClassroomServer;

/// The teacher's classroom window, "Mirl Classroom": the address to open, the join code, a QR
/// code of the address, and the students (name, role, changes made and refused, connected or
/// not), each with a role to assign and a button that removes the student; a box that freezes
/// every student's controls and one that lets students choose their roles when they join. The
/// list follows the roster at most four times a second. Made with the main window as its parent, it
/// is a dialog of it, kept above it.
class ClassroomWindow final : public QWidget {
public:
    explicit ClassroomWindow(ClassroomServer& server, QWidget* parent = nullptr);

    /// Brings the list up to date now.
    void Refresh();

    /// The size it asks for: its contents', and at least 640 x 560.
    QSize sizeHint() const override;

    QTableWidget& table() const { return *table_; }
    QCheckBox& freezeBox() const { return *freeze_; }
    QCheckBox& chooseBox() const { return *choose_; }
    const QLabel& qrLabel() const { return *qr_; }

private:
    /// Makes the rows from `from` on again, for the roster's students from there.
    void Rebuild(std::size_t from);

    ClassroomServer& server_;
    QLabel* address_;
    QLabel* code_;
    QLabel* qr_;
    QTableWidget* table_;
    QCheckBox* freeze_;
    QCheckBox* choose_;
    QTimer refresh_;
    std::vector<StudentId> shown_;
};

} // namespace mirl
