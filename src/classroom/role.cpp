/*
 * Maps roles to message names and to the sectors they steer, with RoleSteers as the one rule on
 * who may change a control.
 */
#include "mirl/classroom/role.hpp"

namespace mirl {

std::optional<Role> RoleNamed(std::string_view id) {
    for (const RoleName& name : kRoleNames) {
        // The match is exact, letter case included: "Plant" gives nothing.
        if (name.id == id) return name.role;
    }
    return std::nullopt;
}

std::optional<Sector> SectorOfRole(Role role) {
    switch (role) {
    case Role::Plant:
        return Sector::Plant;
    case Role::WageConsumer:
        return Sector::WageConsumer;
    case Role::CapitalConsumer:
        return Sector::CapitalConsumer;
    case Role::Watcher:
        break;
    }
    return std::nullopt;
}

bool RoleSteers(Role role, ControlId control) {
    const std::optional<Sector> sector = SectorOfRole(role);
    // A watcher has no sector, so this is false for every control.
    return sector.has_value() && *sector == SectorOf(control);
}

} // namespace mirl
