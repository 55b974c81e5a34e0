/*
 * Builds one line of text from a run of control changes: each control appears once, in the order
 * it was first changed, with the text it was given last.
 */
#include "mirl/chart/change_label.hpp"

#include <algorithm>

#include "mirl/model/parameter_table.hpp"
#include "mirl/qtext/qt_string.hpp"

namespace mirl {

QString ChangeLabel(std::span<const ControlText> changes) {
    std::vector<ControlId> order;
    for (const ControlText& change : changes) {
        if (std::find(order.begin(), order.end(), change.control) == order.end())
            order.push_back(change.control);
    }
    QString label;
    for (const ControlId control : order) {
        // Searching from the back finds the newest text; the search can't fail, since each id in
        // `order` came from `changes`.
        const auto last = std::find_if(changes.rbegin(), changes.rend(),
                                       [&](const ControlText& c) { return c.control == control; });
        if (!label.isEmpty()) label += QStringLiteral("; ");
        const ParameterControl& named = ControlOf(control);
        label += ToQString(named.caption).trimmed();
        if (IsCaptionShared(control)) label += QStringLiteral(" (") + ToQString(named.name) + u')';
        label += QStringLiteral(" \u2192 ");
        label += ToQString(last->text);
    }
    return label;
}

} // namespace mirl
