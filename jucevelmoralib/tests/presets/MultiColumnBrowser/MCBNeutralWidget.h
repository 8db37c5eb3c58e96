#pragma once

// A browser without its widget: no popup asks, closing and the pointer entering a column do nothing.
// The test fakes override only what their case reads.

#include "jucevelmoralib/src/presets/MultiColumnBrowser/MCBBrowserCore.h"

#include <functional>
#include <string>

namespace Velmora::JuceVelmoraLib::Testing {

template <class Browser> class MCBNeutralWidget : public Browser
{
public:
    using Browser::Browser;

    void OnListMouseEnter(const juce::MouseEvent& /*inEvent*/) override {}

protected:
    void CloseBrowser() override {}
    void Ask(MCBBrowserCore::Question /*inQuestion*/) override {}
    void AskForName(const std::string& /*inTitle*/, const std::string& /*inDefault*/,
                    std::function<bool(const std::string&)> /*inOnName*/) override
    {
    }
};

} // namespace Velmora::JuceVelmoraLib::Testing
