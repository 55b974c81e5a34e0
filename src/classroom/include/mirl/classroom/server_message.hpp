#pragma once

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "mirl/classroom/client_message.hpp"
#include "mirl/classroom/roster.hpp"
#include "mirl/dashboard/dashboard.hpp"
#include "mirl/model/control_id.hpp"
#include "mirl/model/sector.hpp"

namespace mirl {

/// The texts the sixteen controls hold, in ControlId order.
using ControlTexts = std::array<std::string, kControlCount>;

// The messages the program sends to a page, as JSON text (see docs/classroom-protocol.md).

/// "welcome": the student as joined (name, role, token), whether the controls are frozen and
/// students choose roles, the panels' titles and every control with its caption, range, step,
/// sector and text.
QString WelcomeMessage(const Student& student, bool frozen, bool studentsChoose,
                       const ControlTexts& texts);

/// "you": the student's role and the freeze, after the teacher changed either.
QString YouMessage(const Student& student, bool frozen);

/// "state": the dashboard as the window draws it after `tick` ticks, and the controls' texts.
QString StateMessage(std::int64_t tick, const DashboardReading& reading, const ControlTexts& texts);

/// "trend": the picture of `sector`'s trend after `tick` ticks, a PNG file of `width` x `height`
/// pixels, in base64.
QString TrendMessage(Sector sector, std::int64_t tick, int width, int height,
                     const QByteArray& png);

/// "applied": the change numbered `id` (or without a number) has run its handler; the control
/// holds `text` now.
QString AppliedMessage(std::optional<std::int64_t> id, ControlId control, const QString& text);

/// "refused": what was refused and why; `retryAfter` seconds for a wait.
QString RefusedMessageText(Refusal refusal, const std::string& detail,
                           std::optional<std::int64_t> id, std::optional<int> retryAfter = {});

} // namespace mirl
