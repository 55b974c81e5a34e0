#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "mirl/base/error.hpp"
#include "mirl/classroom/classroom_settings.hpp"

namespace mirl {

class ClassroomServer;
class ClassroomTrends;
class ClassroomWindow;
class TMirl005;

/// The classroom beside the main window (--classroom): its server fed at every dashboard redraw
/// and every change of a control's text, its students' changes made through the window's own
/// handlers between two ticks (a change's text as if typed, then the leave rule; an arrow step),
/// each logged with its author, the trend pictures of the sectors their students follow
/// (ClassroomTrends, drawn as the server asks), and the classroom window, which F3 in the main
/// window shows and hides.
class ClassroomSession {
public:
    ClassroomSession(TMirl005& window, ClassroomSettings settings);
    ~ClassroomSession();
    ClassroomSession(const ClassroomSession&) = delete;
    ClassroomSession& operator=(const ClassroomSession&) = delete;

    /// Starts serving.
    Status Start();

    /// The line a teacher hands the class: the address to open and the join code.
    std::string InvitationLine() const;

    /// Shows the classroom window beside the main window (TMirl005::ShowBeside).
    void ShowPanel();
    void TogglePanel();

    ClassroomServer& server() { return *server_; }
    ClassroomWindow* panel() { return panel_.get(); }

private:
    TMirl005& window_;
    std::unique_ptr<ClassroomServer> server_;
    /// Hands its pictures to the server: it goes first.
    std::unique_ptr<ClassroomTrends> trends_;
    std::unique_ptr<ClassroomWindow> panel_;
    std::size_t follower_ = 0;
    bool following_ = false;
};

} // namespace mirl
