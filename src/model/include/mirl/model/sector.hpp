#pragma once

#include "mirl/model/control_id.hpp"

namespace mirl {

/// The market's three sectors, in the order the window shows them.
enum class Sector : unsigned char { Plant, WageConsumer, CapitalConsumer };

/// The sector whose group of controls a control stands in: the plant's from Sw to SgainRm, the
/// wage-income consumer's from SUw to SgainRw, the capital-income consumer's from SUk on.
constexpr Sector SectorOf(ControlId id) {
    if (Index(id) < Index(ControlId::SUw)) return Sector::Plant;
    if (Index(id) < Index(ControlId::SUk)) return Sector::WageConsumer;
    return Sector::CapitalConsumer;
}

} // namespace mirl
