#pragma once

// Stand-ins for the builder's neighbours in its tests: stored preferences, and a builder whose debug
// window stays off the desktop (the virtual server has no window manager).

#include "jucevelmoralib/src/core/Preset/IPresetManager.h"
#include "jucevelmoralib/src/declarative/UIBuilder.h"
#include "jucevelmoralib/src/tools/Debug/DebugWindow.h"
#include "jucevelmoralib/tests/declarative/ParameterTestSupport.h"

#include <map>
#include <string>

namespace Velmora::Testing {

// Slot string preferences kept as "<slot>/<key>".
class RecordingPreferences : public JuceVelmoraLib::IPresetManager
{
public:
    bool GetSlotStringPreference(std::string_view inKey, std::string& outValue, int inSlot) const override
    {
        const auto found = mPreferences.find(std::to_string(inSlot) + "/" + std::string(inKey));
        if (found == mPreferences.end())
            return false;
        outValue = found->second;
        return true;
    }
    void SetSlotStringPreference(std::string_view inKey, std::string_view inValue, bool, int inSlot) override
    {
        mPreferences[std::to_string(inSlot) + "/" + std::string(inKey)] = std::string(inValue);
    }
    std::map<std::string, std::string> mPreferences;
};

class DeskBuilder : public WithFakeParameters<DeclarativeUI::UIBuilder>
{
public:
    using WithFakeParameters::WithFakeParameters;

protected:
    void PlaceDebugWindow(juce::DocumentWindow& ioWindow) override { ioWindow.setBounds(100, 100, 500, 680); }
};

} // namespace Velmora::Testing
