/*
 * Joins the classroom server to the main window in both directions. Hooks handed to the server
 * carry students' changes into the window's own handlers, while a redraw observer and a log
 * follower, installed by Start, carry readings and control texts back out. On a redraw the server
 * may also name a sector whose trend is due; that picture is drawn later from the event queue and
 * returns to the server encoded. Until Start succeeds there is no panel, observer or follower.
 */
#include "mirl/app/classroom_session.hpp"

#include <QKeySequence>
#include <QLocale>
#include <QShortcut>

#include "mirl/app/classroom_trends.hpp"
#include "mirl/app/classroom_window.hpp"
#include "mirl/app/mirl005_window.hpp"
#include "mirl/classroom/classroom_server.hpp"
#include "mirl/model/parameter_table.hpp"

namespace mirl {

ClassroomSession::ClassroomSession(TMirl005& window, ClassroomSettings settings) : window_(window) {
    ClassroomHooks hooks;
    // The text goes in first, so that the leave rule judges the new text; both calls carry the
    // same author.
    hooks.change = [this](ControlId id, const QString& text, bool leave, const std::string& by) {
        window_.ApplyChange(id, text, by);
        if (leave) window_.LeaveControl(id, by);
    };
    hooks.step = [this](ControlId id, bool up, const std::string& by) {
        window_.StepControl(id, up, by);
    };
    hooks.text = [this](ControlId id) { return window_.ControlText(id); };
    server_ = std::make_unique<ClassroomServer>(std::move(settings), std::move(hooks),
                                                QLocale::system().decimalPoint().toStdString());
}

ClassroomSession::~ClassroomSession() {
    // The observer and the follower hold this session's address, so they are taken out before any
    // member goes; the window must therefore still exist here.
    window_.SetRedrawObserver({});
    if (following_) window_.sessionLog().Unfollow(follower_);
}

Status ClassroomSession::Start() {
    // A failed start returns before anything is hooked up, so trends_ and panel_ stay null and
    // following_ stays false.
    if (Status started = server_->Start(); !started) return started;
    trends_ = std::make_unique<ClassroomTrends>(
        window_.history(), window_.sessionLog(), [this](const TrendPicture& picture) {
            server_->ShowTrend(picture.sector, picture.tick, picture.size.width(),
                               picture.size.height(), picture.png);
        });
    window_.SetRedrawObserver([this](std::int64_t tick) {
        server_->ShowState(tick, window_.dashboard().Read());
        // A new session (Reset, Open scenario) puts its texts in without a change: they are
        // taken from the controls as drawn.
        for (const ParameterControl& control : kControls) {
            server_->ShowText(control.id, window_.ControlText(control.id));
        }
        // A sector's trend is drawn once this tick is over, in the time left before the next.
        if (const std::optional<Sector> due = server_->TrendDue()) {
            QMetaObject::invokeMethod(
                trends_.get(), [this, sector = *due] { trends_->Draw(sector); },
                Qt::QueuedConnection);
        }
    });
    // The change only says which control to send; the text is read from the window as it stands
    // now.
    follower_ = window_.sessionLog().Follow([this](const ScheduledChange& change) {
        server_->ShowText(change.control, window_.ControlText(change.control));
    });
    following_ = true;
    panel_ = std::make_unique<ClassroomWindow>(*server_, &window_);
    auto* key = new QShortcut(QKeySequence(Qt::Key_F3), &window_);
    QObject::connect(key, &QShortcut::activated, &window_, [this] { TogglePanel(); });
    return {};
}

std::string ClassroomSession::InvitationLine() const {
    return "Mirl classroom: open " + server_->address().toStdString() + " and join with code " +
           server_->code() + "\n";
}

void ClassroomSession::ShowPanel() {
    if (!panel_) return;
    window_.ShowBeside(*panel_);
}

void ClassroomSession::TogglePanel() {
    if (!panel_) return;
    if (panel_->isVisible()) {
        panel_->hide();
    } else {
        ShowPanel();
    }
}

} // namespace mirl
