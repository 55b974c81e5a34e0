/*
 * Keeps the students of a session in one vector, searched by number, and decides what each may do.
 * A name goes through CheckStudentName before Join, which does not check it again. Join then
 * either brings a student back by token or adds a new one. Check judges a change before it is
 * made, and CountChange records it once it has been applied.
 */
#include "mirl/classroom/roster.hpp"

#include <QList>
#include <QString>

#include <algorithm>
#include <utility>

#include "mirl/base/text.hpp"
#include "mirl/classroom/secret.hpp"
#include "mirl/qtext/qt_string.hpp"

namespace mirl {

namespace {

/// True for a character a name may not hold: the controls, and the marks and isolates that turn
/// the direction of the text around them (a name could otherwise make the panel or a recording
/// read otherwise than it is).
bool Forbidden(char32_t c) {
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return true;
    if (c == 0x061C || c == 0x200E || c == 0x200F) return true;
    if (c >= 0x202A && c <= 0x202E) return true;
    if (c >= 0x2066 && c <= 0x2069) return true;
    if (c == 0xFFFD) return true; // what a lone surrogate or a stray byte becomes
    // The line and paragraph separators would break the name over two lines.
    return c == 0x2028 || c == 0x2029;
}

QString Folded(std::string_view name) {
    // Case folding makes "ANA" and "Ana" the same name when Join compares them.
    return ToQString(name).toCaseFolded();
}

} // namespace

std::optional<std::string> CheckStudentName(std::string_view name) {
    if (!IsValidUtf8(name)) return std::string("a name must be valid UTF-8");
    const QString text = ToQString(name);
    // Blanks are refused here, not removed, so the caller trims the name first.
    if (text.trimmed() != text) return std::string("a name has no blanks at either end");
    const std::size_t length = CharacterCount(name);
    if (length == 0 || length > kLongestName) {
        return "a name has 1 to " + std::to_string(kLongestName) + " characters";
    }
    // Goes by whole code points, so that a character stored as two UTF-16 units is tested once, as
    // itself.
    for (const char32_t c : text.toUcs4()) {
        if (Forbidden(c)) return std::string("a name holds letters, digits, blanks and signs only");
    }
    return std::nullopt;
}

Roster::Roster(std::size_t capacity, TokenSource tokens)
    : capacity_(capacity), tokens_(std::move(tokens)) {}

Roster::JoinResult Roster::Join(std::string_view name, Role wanted, std::string_view token) {
    if (!token.empty()) {
        // Every token is compared, in a time that does not depend on where one differs.
        Student* back = nullptr;
        for (Student& student : students_) {
            if (SameSecret(student.token, token)) back = &student;
        }
        // A rejoin skips the name and capacity checks, since the student already holds a place: it
        // works on a full roster too. An unknown token is no error; the join goes on as a new
        // student's.
        if (back != nullptr) {
            back->connected = true;
            return {JoinOutcome::Rejoined, back->id};
        }
    }
    const QString folded = Folded(name);
    // Disconnected students are compared too, and they count towards the capacity: a name and a
    // place are held until Remove.
    for (const Student& student : students_) {
        if (Folded(student.name) == folded) return {JoinOutcome::NameTaken};
    }
    if (students_.size() >= capacity_) return {JoinOutcome::Full};
    Student student;
    // The number only goes up, so one freed by Remove is not given to somebody else.
    student.id = nextId_++;
    student.name = std::string(name);
    student.role = studentsChoose_ ? wanted : Role::Watcher;
    student.token = tokens_();
    student.connected = true;
    students_.push_back(std::move(student));
    // The id is read from the vector because `student` has been moved from.
    return {JoinOutcome::Joined, students_.back().id};
}

void Roster::Disconnected(StudentId id) {
    if (Student* student = FindMutable(id)) student->connected = false;
}

bool Roster::Remove(StudentId id) {
    return std::erase_if(students_, [id](const Student& s) { return s.id == id; }) > 0;
}

bool Roster::SetRole(StudentId id, Role role) {
    Student* student = FindMutable(id);
    if (student == nullptr) return false;
    student->role = role;
    return true;
}

Permission Roster::Check(StudentId id, ControlId control) {
    Student* student = FindMutable(id);
    if (student == nullptr) return Permission::Unknown;
    Permission permission = Permission::Allowed;
    // The order settles which reason is given: a plant student who tries a wage control during a
    // freeze gets OtherSector, not Frozen.
    if (student->role == Role::Watcher) {
        permission = Permission::Watcher;
    } else if (!RoleSteers(student->role, control)) {
        permission = Permission::OtherSector;
    } else if (frozen_) {
        permission = Permission::Frozen;
    }
    // An unknown id returned earlier, as there is no student to count it against.
    if (permission != Permission::Allowed) ++student->refused;
    return permission;
}

void Roster::CountChange(StudentId id) {
    if (Student* student = FindMutable(id)) ++student->changes;
}

std::string Roster::Author(StudentId id) const {
    const Student* student = Find(id);
    if (student == nullptr) return {};
    // The role is the one held at the time of the call. The longest label, "capital-income
    // consumer", takes 26 characters with its blank and brackets, which is the 26 in the header's
    // assertion.
    return student->name + " (" + std::string(NameOf(student->role).label) + ")";
}

std::array<bool, 3> Roster::SectorsFollowed() const {
    std::array<bool, 3> followed{};
    for (const Student& student : students_) {
        const std::optional<Sector> sector = SectorOfRole(student.role);
        // A student who has left keeps the role but no longer makes the sector count as followed.
        if (student.connected && sector) followed[SectorIndex(*sector)] = true;
    }
    return followed;
}

const Student* Roster::Find(StudentId id) const {
    const auto found = std::find_if(students_.begin(), students_.end(),
                                    [id](const Student& s) { return s.id == id; });
    return found == students_.end() ? nullptr : &*found;
}

Student* Roster::FindMutable(StudentId id) {
    // Casting const away is sound here: this method is not const, so the students it reaches are
    // not either.
    return const_cast<Student*>(std::as_const(*this).Find(id));
}

} // namespace mirl
