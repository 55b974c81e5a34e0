#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

#include "mirl/model/control_id.hpp"
#include "mirl/model/sector.hpp"

namespace mirl {

/// What a student may do in the classroom: steer one sector's controls, or watch.
enum class Role : unsigned char { Watcher, Plant, WageConsumer, CapitalConsumer };

/// A role with its name in messages and its name as people read it (the teacher's panel, the
/// recording's authors).
struct RoleName {
    Role role;
    std::string_view id;    ///< "plant"
    std::string_view label; ///< "plant", "wage-income consumer"
};

inline constexpr std::array<RoleName, 4> kRoleNames{{
    {Role::Watcher, "watcher", "watcher"},
    {Role::Plant, "plant", "plant"},
    {Role::WageConsumer, "wage", "wage-income consumer"},
    {Role::CapitalConsumer, "capital", "capital-income consumer"},
}};

constexpr const RoleName& NameOf(Role role) {
    return kRoleNames[static_cast<std::size_t>(role)];
}

/// The sectors in the order of the dashboard's panels, which every table of sectors here follows.
inline constexpr std::array<Sector, 3> kSectors{Sector::Plant, Sector::WageConsumer,
                                                Sector::CapitalConsumer};

/// A sector's place in kSectors.
constexpr std::size_t SectorIndex(Sector sector) {
    return static_cast<std::size_t>(sector);
}

/// The role called `id` in messages; nothing for any other text.
std::optional<Role> RoleNamed(std::string_view id);

/// The sector a role steers; nothing for a watcher.
std::optional<Sector> SectorOfRole(Role role);

/// True when a student of `role` may change `control`.
bool RoleSteers(Role role, ControlId control);

} // namespace mirl
