#include "jucevelmoralib/src/PresetBrowser/SmartFilledComponent.h"

namespace Velmora::JuceVelmoraLib {

std::unique_ptr<SmartFilledComponent> SmartFilledComponent::Create(const XmlNode& inNode, const std::string& inName,
                                                                   DeclarativeUI::SShared& ioShared)
{
    return std::make_unique<SmartFilledComponent>(inName, ReadFilledComponentData(inNode, ioShared));
}

SmartFilledComponent::~SmartFilledComponent()
{
    if (mController != nullptr)
        mController->RemoveView(this);
}

std::vector<std::string> SmartFilledComponent::GetSelectedNames() const
{
    if (mController == nullptr)
        return SimpleFilledComponent::GetSelectedNames();
    const auto& selection = mController->GetSelection();
    return {selection.begin(), selection.end()};
}

std::vector<std::string> SmartFilledComponent::GetAllNames() const
{
    return mController != nullptr ? mController->GetItems() : SimpleFilledComponent::GetAllNames();
}

bool SmartFilledComponent::IsNameKnown(const std::string& inName) const
{
    return mController == nullptr || mController->GetMatchingNames().count(inName) != 0;
}

bool SmartFilledComponent::IsNameSelected(const std::string& inName) const
{
    return mController != nullptr ? mController->GetSelection().count(inName) != 0
                                  : SimpleFilledComponent::IsNameSelected(inName);
}

void SmartFilledComponent::SelectName(int inState, const std::string& inName, bool inAdditive, bool inNotify)
{
    if (inName.empty() || inName == GetPlaceholderText())
        return;
    if (mController != nullptr)
        mController->SelectItem(inName, inAdditive, true, true);
    SimpleFilledComponent::SelectName(inState, inName, false, inNotify);
}

void SmartFilledComponent::onSmartComponentClicked(DeclarativeUI::SmartComponent* inComponent,
                                                   const juce::MouseEvent& inEvent)
{
    if (mController != nullptr)
    {
        // A preview tile shows the item; it neither selects nor reports a click.
        if (mData.mPreviewPanel)
            return;
        mController->OnItemClicked(mData.mCloseOnClick);
    }
    SimpleFilledComponent::onSmartComponentClicked(inComponent, inEvent);
}

} // namespace Velmora::JuceVelmoraLib
