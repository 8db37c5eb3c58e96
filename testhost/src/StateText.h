#pragma once

// The component's state as its text archive reads: what the plug-in itself keeps, which a host hears
// of only through the state where it does not forward the values itself.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace VelmoraHost {

// The value the state keeps for the float parameter the host names so: the archive's entry of that
// name (its length and characters, then a number with the archive's exponent; a text entry of
// another parameter that holds the name is no such entry). A macro, which the host names by its name
// ("Macro N" while it has none), is kept under its own name "__MacroN"; a parameter of the host's name
// comes first. None when it is not there.
std::optional<double> StateFloat(const std::vector<uint8_t>& inState, const std::string& inHostName);

// The preset's name at the head of the state; empty when it does not read.
std::string StatePresetName(const std::vector<uint8_t>& inState);

} // namespace VelmoraHost
