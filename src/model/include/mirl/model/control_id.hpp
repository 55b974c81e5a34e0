#pragma once

#include <cstddef>

namespace mirl {

/// The sixteen parameter controls, in the order they stand on the window: the plant group, the
/// wage-income consumer's group, the capital-income consumer's group.
enum class ControlId : unsigned char {
    Sw,
    SEp,
    SrefVm,
    SgainVm,
    SrefRm,
    SgainRm,
    SUw,
    SrefVw,
    SgainVw,
    SrefRw,
    SgainRw,
    SUk,
    SrefVk,
    SGainVk,
    SrefRk,
    SgainRk,
};

inline constexpr std::size_t kControlCount = 16;

constexpr std::size_t Index(ControlId id) {
    return static_cast<std::size_t>(id);
}

} // namespace mirl
