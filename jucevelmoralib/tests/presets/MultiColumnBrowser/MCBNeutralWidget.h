#pragma once

// A browser without its widget: the pointer entering a column does nothing. The test fakes override
// only what their case reads.

#include "jucevelmoralib/src/presets/MultiColumnBrowser/MCBBrowserCore.h"

namespace Velmora::JuceVelmoraLib::Testing {

template <class Browser> class MCBNeutralWidget : public Browser
{
public:
    using Browser::Browser;

    void OnListMouseEnter(const juce::MouseEvent& /*inEvent*/) override {}
};

} // namespace Velmora::JuceVelmoraLib::Testing
