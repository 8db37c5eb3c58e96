// The test host's reading of the values a state keeps: a parameter by the name the host gives it,
// a macro by its own name while the host names it after the macro's name.

#include "StateText.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace VelmoraHost;

namespace {

std::vector<uint8_t> State(const std::string& inText)
{
    return {inText.begin(), inText.end()};
}

// A state as the plug-in writes it (the float map, then the data map with the macros' names): Init,
// its first macro named "Brightness" and at 0.3, the second unnamed, the fourth named "Cutoff" like
// the filter's parameter.
constexpr char kState[] = "22 serialization::archive 10 0 7 0 7 4 Init 7 Factory 7 Unknown 6 Custom 13 0 1 0 4 0 0 0 "
                          "6 Cutoff 2.500000000e-01 8 __Macro1 3.000000119e-01 8 __Macro2 7.500000000e-01 8 __Macro4 "
                          "1.000000000e+00 4 0 0 0 14 Macro1_Mapped0 4 \x18\x00\x00\x00 10 MacroName1 10 Brightness "
                          "10 MacroName4 6 Cutoff 0 0 0 7 0 0 0 0\n";

} // namespace

TEST(StateText, TheHostsNameFindsTheValueTheStateKeeps)
{
    struct Case
    {
        const char* mHostName;
        std::optional<double> mValue;
    };
    const std::vector<Case> cases = {
        {"Cutoff", 0.25}, // the filter's, though the fourth macro is named so
        // The macro's name is the text of "MacroName1", followed by another entry's length: the value
        // is the macro's own, not that number.
        {"Brightness", 0.3000000119},
        {"Macro 2", 0.75},
        {"Resonance", std::nullopt},
        {"Movement", std::nullopt},
    };
    const std::vector<uint8_t> state = State(std::string(kState, sizeof(kState) - 1));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mHostName);
        EXPECT_EQ(StateFloat(state, c.mHostName), c.mValue);
    }
    EXPECT_EQ(StatePresetName(state), "Init");
}
