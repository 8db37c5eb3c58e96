#include "jucevelmoralib/src/presets/Preset/PresetLoaderComponent.h"

#include "jucevelmoralib/src/core/PresetBrowser/InstrumentTable.h"
#include "jucevelmoralib/src/widgets/WidgetAttributeReader.h"

namespace Velmora::JuceVelmoraLib {

int PresetLoaderComponent::ParseMode(const std::string& inText)
{
    if (inText == "single")
        return 0;
    if (inText == "multi")
        return 1;
    return 2;
}

PresetLoaderComponent::PresetLoaderComponent(const std::string& inName, IPresetManager& ioManager, int inMode,
                                             bool inListParts)
    : SmartComponent(inName), mPresetManager(ioManager), mPopupMenu(ioManager, inMode, inListParts)
{
    SetPaintsOwnDisabledLook();
    RegisterSignal("PresetLoader_OpenPopup", DeclarativeUI::e_void_string, &mOpenPopupSignal);
    RegisterSignal("CurrentPresetNameHovered", DeclarativeUI::e_void_string, &mNameHoveredSignal);
    SetClickOnMouseDown(true);
}

PresetLoaderComponent::~PresetLoaderComponent() = default;

std::unique_ptr<PresetLoaderComponent> PresetLoaderComponent::Create(const XmlNode& inNode, const std::string& inName,
                                                                     IPresetManager& ioManager,
                                                                     DeclarativeUI::SShared& ioShared)
{
    const WidgetAttributeReader reader(inNode, ioShared);
    auto loader = std::make_unique<PresetLoaderComponent>(inName, ioManager, ParseMode(reader.Raw("mode")),
                                                          reader.StrictFlag("display-multi-child", true));
    loader->mDisplayPresetName = reader.StrictFlag("display-preset-name", true);
    return loader;
}

void PresetLoaderComponent::mouseDown(const juce::MouseEvent& inEvent)
{
    if (!isEnabled() && !IsReactingToMouseWhenDisabled())
        return;
    mOpenPopupSignal(getName().toStdString());
    SmartComponent::mouseDown(inEvent);
    // The menu is a member: once this loader goes, its late pick reaches nothing.
    mPopupMenu.ShowPopupMenu(0, true, [this](int inResult) {
        if (inResult > 0)
            SetSelection(PresetDataId(mPopupMenu.mSelectedPresetId), true);
    });
}

void PresetLoaderComponent::enablementChanged()
{
    const juce::Colour fill = isEnabled() ? juce::Colour(0x00FFFFFFu) : GetDisableColour();
    if (!mFillColourSet || GetForeground().GetColour() != fill)
    {
        GetForeground().SetColour(fill);
        mFillColourSet = true;
        RepaintPaintArea();
    }
    SmartComponent::enablementChanged();
}

void PresetLoaderComponent::mouseEnter(const juce::MouseEvent& inEvent)
{
    SmartComponent::mouseEnter(inEvent);
    mNameHoveredSignal(GetHoverText());
}

void PresetLoaderComponent::mouseExit(const juce::MouseEvent& inEvent)
{
    SmartComponent::mouseExit(inEvent);
    mNameHoveredSignal(std::string());
}

std::string PresetLoaderComponent::GetHoverText() const
{
    const PresetDataId& id = mPopupMenu.mSelectedPresetId;
    std::string text = id.mName;
    if (id.mMode == 1)
        text += " " + GetSlotNamesForInstrument(static_cast<uint32_t>(std::max(mPopupMenu.mSelectedPart, 0)),
                                                static_cast<uint32_t>(std::max(id.mInstrumentKey, 0)))
                          .mDisplayName;
    return text;
}

std::string PresetLoaderComponent::GetShownText() const
{
    return GetNormalDrawable().GetText();
}

void PresetLoaderComponent::SetSelection(const PresetDataId& inId, bool inNotify)
{
    mPopupMenu.mSelectedPresetId = inId;
    if (mDisplayPresetName)
        SetText(inId.mName);
    repaint();
    if (inNotify)
        Emit(DeclarativeUI::StandardSignal::ComponentChanged, getName().toStdString());
}

void PresetLoaderComponent::RefreshModifiedMark()
{
    if (mDisplayPresetName)
    {
        const std::string mark = mPresetManager.IsPresetModified() ? "*" : "";
        const std::string text = GetShownText();
        if (text.empty())
            SetText(mPopupMenu.mSelectedPresetId.mName + mark);
        else if (!(mark.size() == 1 && text.ends_with(mark)))
            SetText(text + mark);
    }
    repaint();
}

} // namespace Velmora::JuceVelmoraLib
