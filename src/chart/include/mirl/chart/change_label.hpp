#pragma once

#include <QString>

#include <span>
#include <string_view>
#include <vector>

#include "mirl/model/control_id.hpp"

namespace mirl {

/// A control's text as a change left it.
struct ControlText {
    ControlId control = ControlId::Sw;
    std::string_view text;
};

/// The label of a chart's marker for changes made before one tick: each control's caption, as
/// the window shows it but without its leading blank, an arrow and the text the control took,
/// "Wage, $/day → 250", with the control's name after a caption other controls share too,
/// "Reserve Control Ref (SrefRw) → 2000"; several controls joined by "; ", in the order of their
/// first change, each once with the text it took last.
QString ChangeLabel(std::span<const ControlText> changes);

/// ChangeLabel of changes of any type with a `control` and a `text`, such as the scenarios'.
template <typename Change> QString ChangeLabelOf(std::span<const Change> changes) {
    std::vector<ControlText> texts;
    texts.reserve(changes.size());
    for (const Change& change : changes)
        texts.push_back({change.control, change.text});
    return ChangeLabel(texts);
}

} // namespace mirl
