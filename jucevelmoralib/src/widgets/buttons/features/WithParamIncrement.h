#pragma once

// Steps a discrete parameter by a fixed number of values per click ("increment"): the press shows
// the on look, the release (or the press, with "trig-on-mouse-down") writes the next allowed value.

#include "jucevelmoralib/src/widgets/buttons/ButtonComposer.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace Velmora::JuceVelmoraLib {

class WithParamIncrement : public ButtonFeature
{
public:
    // The button follows its presses, never the parameter.
    static constexpr bool kStateIgnoresParameter = true;

    void SetAttributes(const rapidxml::xml_node<>* inNode, const rapidxml::xml_node<>* inStyle,
                       DeclarativeUI::SShared& ioShared);
    // The value written when the state becomes inState: the current one, or the step's target.
    std::optional<float> GetValueForState(bool inState);
    static void AddAttributesToMap(AttributesMap& ioMap);

    int32_t GetIncrement() const noexcept { return mIncrement; }
    bool IsWrapping() const noexcept { return mWrap; }
    // One entry per value: 1 allowed, 0 skipped; empty: every value allowed.
    const std::vector<uint8_t>& GetAllowedValues() const noexcept { return mAllowed; }

private:
    int32_t mIncrement = 1;
    bool mWrap = true;
    std::vector<uint8_t> mAllowed;
};

} // namespace Velmora::JuceVelmoraLib
