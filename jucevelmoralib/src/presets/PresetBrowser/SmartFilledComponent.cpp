#include "jucevelmoralib/src/presets/PresetBrowser/SmartFilledComponent.h"

#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucevelmoralib/src/declarative/Skin/VelmoraImageManager.h"
#include "jucevelmoralib/src/widgets/WidgetAttributeReader.h"

#include "basictools/CSingleton.h"

#include <filesystem>

namespace Velmora::JuceVelmoraLib {

std::string SmartFilledView::GetImageFolder() const
{
    if (mData.mImagePath.empty())
        return {};
    const std::string folder = CSingleton<VelmoraImageManager>::GetInstance().GetImagePath(mData.mImagePath);
    // A folder that no resource folder holds comes back as the relative text: nothing is ever
    // written into the host's working folder.
    std::error_code error;
    if (!std::filesystem::path(folder).is_absolute() || !std::filesystem::is_directory(folder, error))
        return {};
    return folder;
}

std::unique_ptr<SmartFilledComponent> SmartFilledComponent::Create(const XmlNode& inNode, const std::string& inName,
                                                                   DeclarativeUI::SShared& ioShared)
{
    return std::make_unique<SmartFilledComponent>(inName, ReadFilledComponentData(inNode, ioShared));
}

SmartFilledComponent::~SmartFilledComponent()
{
    if (GetController() != nullptr)
        GetController()->RemoveView(this);
}

void SmartFilledComponent::InitAfterAllGUILoaded(DeclarativeUI::SShared& ioShared)
{
    SmartFilledView::InitAfterAllGUILoaded(ioShared);
    if (!mData.mDefaultSelected.empty())
    {
        if (GetController() != nullptr)
            GetController()->SetSelectedItems({mData.mDefaultSelected}, true);
        EmitString("SelectedNames", JoinNames(GetSelectedNames()));
    }
    LayoutChildren();
    EmitInt("IsEmpty", mItemCount == 0 ? 1 : 0);
}

std::vector<std::string> SmartFilledComponent::GetSelectedNames() const
{
    if (GetController() == nullptr)
        return SimpleFilledComponent::GetSelectedNames();
    const auto& selection = GetController()->GetSelection();
    return {selection.begin(), selection.end()};
}

std::vector<std::string> SmartFilledComponent::GetAllNames() const
{
    return GetController() != nullptr ? GetController()->GetItems() : SimpleFilledComponent::GetAllNames();
}

bool SmartFilledComponent::IsNameKnown(const std::string& inName) const
{
    return GetController() == nullptr || GetController()->GetMatchingNames().count(inName) != 0;
}

bool SmartFilledComponent::IsNameSelected(const std::string& inName) const
{
    return GetController() != nullptr ? GetController()->GetSelection().count(inName) != 0
                                      : SimpleFilledComponent::IsNameSelected(inName);
}

void SmartFilledComponent::SelectName(int inState, const std::string& inName, bool inAdditive, bool inNotify)
{
    if (inName.empty() || inName == GetPlaceholderText())
        return;
    if (GetController() != nullptr)
        GetController()->SelectItem(inName, inAdditive, true, true);
    SimpleFilledComponent::SelectName(inState, inName, false, inNotify);
}

void SmartFilledComponent::SelectNames(const std::vector<std::string>& inNames, bool inAdditive, bool inNotify)
{
    if (SmartFilledController* controller = GetController())
        controller->SelectItem(std::string(), inAdditive, false, true);
    SimpleFilledComponent::SelectNames(inNames, inAdditive, inNotify);
}

void SmartFilledComponent::AddName(const std::string& inName)
{
    if (SmartFilledController* controller = GetController())
        controller->AddSelectedItem(inName);
    else
        SimpleFilledComponent::AddName(inName);
}

void SmartFilledComponent::ClearSelection(bool inRefilter)
{
    if (SmartFilledController* controller = GetController())
        controller->ClearSelection(inRefilter);
    else
        SimpleFilledComponent::ClearSelection(inRefilter);
}

juce::Colour SmartFilledComponent::GetItemColour(size_t inIndex, bool inSelected) const
{
    const SmartFilledController* controller = GetController();
    if (controller != nullptr && controller->GetHighlightedIndex() == static_cast<int>(inIndex))
        return mData.mItemHoverColour == NoButtonColour() ? juce::Colour(0x66FFFFFFu) : mData.mItemHoverColour;
    return SimpleFilledComponent::GetItemColour(inIndex, inSelected);
}

void SmartFilledComponent::onSmartComponentClicked(DeclarativeUI::SmartComponent* inComponent,
                                                   const juce::MouseEvent& inEvent)
{
    if (SmartFilledController* controller = GetController())
    {
        // A preview tile shows the item; it neither selects nor reports a click.
        if (mData.mPreviewPanel)
        {
            ShowItemPreview(*controller, dynamic_cast<EditableButton*>(inComponent));
            return;
        }
        controller->OnItemClicked(mData.mCloseOnClick);
    }
    SimpleFilledComponent::onSmartComponentClicked(inComponent, inEvent);
    // The keys go to the result list, whose selection the click does not change.
    if (GetController() != nullptr && mFocusResultsAfterClick)
        if (PresetBrowserController* owner = GetController()->GetOwner())
            if (IPresetBrowserView* view = owner->GetBrowserView())
                view->FocusResultList();
}

void SmartFilledComponent::ShowItemPreview(SmartFilledController& ioController, EditableButton* inItem)
{
    if (inItem == nullptr)
        return;
    const float size = mData.mElementResize ? 100.0f : 10.0f * mZoom;
    int index = -1;
    for (size_t i = 0; i < mItems.size(); ++i)
        if (mItems[i]->GetText() == inItem->GetText())
        {
            index = static_cast<int>(i);
            break;
        }
    // Whether the item opens or closes its row, so that the preview can sit beside the row.
    const int perRow = mElementsByRow;
    bool first = false;
    bool last = false;
    if (perRow != 0)
    {
        if (mFirstVisibleIndex == -1 || mShowAll)
        {
            first = index == 0 || index % perRow == 0;
            last = (index + 1) % perRow == 0;
        }
        else
        {
            first = index == mFirstVisibleIndex;
            last = index + 1 == mFirstVisibleIndex + perRow;
        }
    }
    const juce::Component* top = inItem->getTopLevelComponent();
    const juce::Point<int> centre = top->getLocalPoint(inItem, inItem->getLocalBounds().getCentre());
    ioController.ShowItemDescription(inItem->GetText(), static_cast<float>(centre.x), static_cast<float>(centre.y),
                                     first, last, size);
}

std::unique_ptr<EditableSmartFilledComponent> EditableSmartFilledComponent::Create(const XmlNode& inNode,
                                                                                   const std::string& inName,
                                                                                   DeclarativeUI::SShared& ioShared)
{
    const SFilledComponentData data = ReadFilledComponentData(inNode, ioShared);
    const WidgetAttributeReader reader(inNode, ioShared);
    return std::make_unique<EditableSmartFilledComponent>(
        inName, data, reader.Integer("edit-width", 100),
        reader.Colour("edit-text-color").value_or(juce::Colours::white));
}

EditableSmartFilledComponent::EditableSmartFilledComponent(const std::string& inName,
                                                           const SFilledComponentData& inData, int inEditWidth,
                                                           juce::Colour inEditTextColour)
    : SmartFilledComponent(inName, inData), mEditTextColour(inEditTextColour)
{
    mEditWidth = inEditWidth;
    // A click selects the clicked name alone, whatever the command key.
    mModifierAwareClicks = false;
}

void EditableSmartFilledComponent::onSmartComponentToggled(DeclarativeUI::SmartComponent* inComponent)
{
    auto* chip = dynamic_cast<EditableButton*>(inComponent);
    if (mRefreshing || chip == nullptr || mItemCount == 0 || mItemCount - 1 >= mItems.size() ||
        chip != mItems[mItemCount - 1].get())
        return;
    if (chip->IsToggled())
    {
        chip->setSize(mEditWidth, chip->getHeight());
        chip->SetTextColour(mEditTextColour);
        Relayout();
        return;
    }
    const std::string text = chip->GetText();
    if (text == GetPlaceholderText())
    {
        chip->setSize(chip->getHeight(), chip->getHeight());
    }
    else if (!text.empty())
    {
        AddName(text);
        if (mRecordChanges)
            mChangeLog.emplace_back(text, 1);
    }
    else
    {
        chip->SetText(GetPlaceholderText());
        chip->setSize(chip->getHeight(), chip->getHeight());
    }
    Relayout();
}

} // namespace Velmora::JuceVelmoraLib
