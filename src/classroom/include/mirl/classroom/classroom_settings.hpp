#pragma once

#include <QHostAddress>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "mirl/base/error.hpp"

namespace mirl {

/// The most students a classroom takes unless told otherwise.
inline constexpr std::size_t kDefaultMostStudents = 60;
/// The most students any classroom takes.
inline constexpr std::size_t kLargestClassroom = 1000;
/// The port a classroom is served on unless told otherwise: unprivileged, named by no service in
/// the system's list, and recalling the program's name.
inline constexpr std::uint16_t kDefaultClassroomPort = 8050;

/// Where and how the classroom is served.
struct ClassroomSettings {
    /// The address listened on; a PORT alone listens on every IPv4 address of the machine.
    QHostAddress address = QHostAddress(QHostAddress::AnyIPv4);
    std::uint16_t port = 0; ///< 0: a free port the system chooses
    std::string code;       ///< the join code; empty: six random digits
    std::size_t mostStudents = kDefaultMostStudents;
};

/// Reads "[ADDRESS:]PORT": an IPv4 address or a bracketed IPv6 address ("[::1]:8765"), or
/// "localhost", and a port from 0 to 65535. The error names the part at fault ("invalid port
/// '80a'"), for a message that goes on with where the text came from.
Result<ClassroomSettings> ParseClassroomAddress(std::string_view text);

} // namespace mirl
