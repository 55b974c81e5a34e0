#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

// The name a user most likely meant when a name is unknown, for "did you mean" in the messages of
// every place that reads names: options, scenario files, sweeps, the Python module.

namespace mirl {

/// The one of `names` nearest to `given`: the only one equal to it but for case, else the only
/// one fewest edits away (a character added, dropped or changed, or two neighbours swapped, case
/// aside), when that is close: 1 edit for a name of 3 to 5 characters, 2 for a longer one, none
/// for a shorter one. Nothing when no name is close or two are equally near.
std::optional<std::string_view> NearestName(std::string_view given,
                                            std::span<const std::string_view> names);

/// "; did you mean 'NAME'?" for NearestName, or an empty text: the end of a message about an
/// unknown name.
std::string DidYouMean(std::string_view given, std::span<const std::string_view> names);

/// "unknown KIND 'NAME'", then `context` (" in --control x=1"), then DidYouMean: "unknown
/// control 'srefvm' in --control srefvm=5; did you mean 'SrefVm'?".
std::string UnknownName(std::string_view kind, std::string_view name,
                        std::span<const std::string_view> names, std::string_view context = {});

/// The controls' names, in the order of the window's controls.
std::span<const std::string_view> ControlNames();

/// The model variables' names, in the order of the variable table.
std::span<const std::string_view> VariableNames();

/// The controls' names, then the variables'.
std::span<const std::string_view> ParameterNames();

} // namespace mirl
