#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mirl/classroom/role.hpp"
#include "mirl/model/control_id.hpp"
#include "mirl/scenario/scheduled_change.hpp"

namespace mirl {

/// The most characters in a student's name.
inline constexpr std::size_t kLongestName = 40;
// A recording names a change's author as "name (role)": that must fit the file's bound.
static_assert(kLongestName + 26 <= kLongestAuthor);

/// A student's number in the roster, never given twice in one session.
using StudentId = std::uint64_t;

/// One student who joined.
struct Student {
    StudentId id = 0;
    std::string name; ///< as given, UTF-8, checked by CheckStudentName
    Role role = Role::Watcher;
    std::string token; ///< the session token a reconnect brings back; never shown nor logged
    int changes = 0;   ///< changes made that the window applied
    int refused = 0;   ///< changes refused: not the student's sector, a watcher's, frozen
    bool connected = false;
};

/// Why a student's name is refused; nothing for a good name. A name is trimmed first; it must
/// have 1 to kLongestName characters, none of them a control character, a lone surrogate's
/// replacement, or a character that turns the direction of the text around it.
std::optional<std::string> CheckStudentName(std::string_view name);

/// What a student may do to a control now.
enum class Permission : unsigned char { Allowed, Unknown, Watcher, OtherSector, Frozen };

/// The students of one session: their names, roles, tokens, changes and connections, and
/// whether their controls are frozen. The teacher's program keeps it and enforces it whatever a
/// page sends; nothing here touches the network.
class Roster {
public:
    /// Makes a fresh session token; the program's draws from the system's random source.
    using TokenSource = std::function<std::string()>;

    Roster(std::size_t capacity, TokenSource tokens);

    enum class JoinOutcome : unsigned char { Joined, Rejoined, Full, NameTaken };
    struct JoinResult {
        JoinOutcome outcome;
        StudentId id = 0; ///< the student joined or back; 0 when refused
    };

    /// A student joins with a checked, trimmed name and the role asked for (taken when students
    /// choose their roles, else a watcher). With the token of a student in the roster, it is
    /// that student back, with the name and role kept (a rejoin); otherwise a new student,
    /// refused when the name is another's (letter case aside) or the roster is full.
    JoinResult Join(std::string_view name, Role wanted, std::string_view token);

    /// The student's connection has closed; the student stays, and may come back.
    void Disconnected(StudentId id);
    /// Takes the student off the roster; the token is no longer good.
    bool Remove(StudentId id);
    bool SetRole(StudentId id, Role role);

    void SetFrozen(bool frozen) { frozen_ = frozen; }
    bool frozen() const { return frozen_; }
    /// Whether a student's join chooses the role asked for; the teacher assigns it otherwise.
    void SetStudentsChooseRoles(bool choose) { studentsChoose_ = choose; }
    bool studentsChooseRoles() const { return studentsChoose_; }

    /// Whether the student may change `control` now; a refusal is counted against the student.
    Permission Check(StudentId id, ControlId control);
    /// Counts a change of the student's that the window applied.
    void CountChange(StudentId id);

    /// "Ana (plant)": the student as the recording names the author of a change.
    std::string Author(StudentId id) const;

    /// For each sector (by SectorIndex), whether a connected student's role steers it.
    std::array<bool, 3> SectorsFollowed() const;

    const Student* Find(StudentId id) const;
    const std::vector<Student>& students() const { return students_; }
    std::size_t capacity() const { return capacity_; }

private:
    Student* FindMutable(StudentId id);

    std::size_t capacity_;
    TokenSource tokens_;
    std::vector<Student> students_;
    StudentId nextId_ = 1;
    bool frozen_ = false;
    bool studentsChoose_ = true;
};

} // namespace mirl
