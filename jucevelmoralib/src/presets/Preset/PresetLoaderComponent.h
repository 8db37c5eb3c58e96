#pragma once

// A compact preset picker: shows the name of one selected preset and opens the preset list at the
// mouse on a press. A pick becomes its selection and "ComponentChanged" carries its name; whoever
// listens loads. Message thread only.

#include "jucevelmoralib/src/declarative/SmartComponent.h"
#include "jucevelmoralib/src/presets/Preset/PresetPopupMenu.h"

#include <boost/signals2/signal.hpp>
#include <rapidxml/rapidxml.hpp>

#include <memory>
#include <string>

namespace Velmora::DeclarativeUI {
class SShared;
}

namespace Velmora::JuceVelmoraLib {

class PresetLoaderComponent : public DeclarativeUI::SmartComponent
{
public:
    using XmlNode = rapidxml::xml_node<>;

    // "single" 0, "multi" 1, anything else (absent, "all", "ALL") 2.
    static int ParseMode(const std::string& inText);

    PresetLoaderComponent(const std::string& inName, IPresetManager& ioManager, int inMode, bool inListParts);
    ~PresetLoaderComponent() override;

    // The creator of "presetloader".
    static std::unique_ptr<PresetLoaderComponent> Create(const XmlNode& inNode, const std::string& inName,
                                                         IPresetManager& ioManager, DeclarativeUI::SShared& ioShared);

    void mouseEnter(const juce::MouseEvent& inEvent) override;
    void mouseExit(const juce::MouseEvent& inEvent) override;
    void mouseDown(const juce::MouseEvent& inEvent) override;
    // Greys the loader out with the disable colour while it or an ancestor is disabled.
    void enablementChanged() override;

    // Keeps the identity (the part stays as it is) and shows its name.
    void SetSelection(const PresetDataId& inId, bool inNotify);
    // Appends "*" once while the current preset is modified.
    void RefreshModifiedMark();
    // The name, and for a multi-part preset the display name of the selected part.
    std::string GetHoverText() const;
    std::string GetShownText() const;

    IPresetManager& mPresetManager;
    bool mDisplayPresetName = true;
    PresetPopupMenu mPopupMenu;

private:
    bool mFillColourSet = false;
    boost::signals2::signal<void(const std::string&)> mOpenPopupSignal;
    boost::signals2::signal<void(const std::string&)> mNameHoveredSignal;
};

} // namespace Velmora::JuceVelmoraLib
