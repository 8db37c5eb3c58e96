#include "jucevelmoralib/src/presets/PresetBrowser/ActiveFiltersComponent.h"

#include "jucevelmoralib/src/core/PresetBrowser/ActiveFilterList.h"
#include "jucevelmoralib/src/declarative/ALookAndFeel.h"
#include "jucevelmoralib/src/presets/PresetBrowser/PresetBrowser.h"
#include "jucevelmoralib/src/widgets/textbox/TextBox.h"

#include "basictools/CSingleton.h"

#include <set>

namespace Velmora::JuceVelmoraLib {

namespace {

// The delete glyph of the icon font.
constexpr const char* kDeleteGlyph = "\xEE\xA4\x85";

} // namespace

std::string DescribeActiveFilters(const ActiveFiltersComponent* inStrip)
{
    std::set<std::string> names;
    if (inStrip != nullptr)
        for (size_t i = 0; i < inStrip->GetItemCount() && i < inStrip->GetItems().size(); ++i)
            if (const std::string& name = inStrip->GetItems()[i]->GetText(); name != inStrip->GetPlaceholderText())
                names.insert(name);
    if (names.empty())
        return "Currently no active filters.";
    std::string text = "Currently " + std::to_string(names.size()) + " Active filters : ";
    for (const std::string& name : names)
        text += name + ", ";
    return text;
}

std::unique_ptr<ActiveFiltersComponent> ActiveFiltersComponent::Create(const XmlNode& inNode, const std::string& inName,
                                                                       DeclarativeUI::SShared& ioShared)
{
    return std::make_unique<ActiveFiltersComponent>(inName, ReadFilledComponentData(inNode, ioShared));
}

ActiveFiltersComponent::ActiveFiltersComponent(const std::string& inName, const SFilledComponentData& inData)
    : SmartFilledView(inName, inData)
{
    mAccessibilitySuffix =
        ": Active filter, press Enter to remove it or arrow keys to navigate through other active filters.";
}

void ActiveFiltersComponent::onSmartComponentClicked(DeclarativeUI::SmartComponent* inComponent,
                                                     const juce::MouseEvent& /*inEvent*/)
{
    if (mData.mLastElement && mItemCount > 0 && mItemCount - 1 < mItems.size() &&
        inComponent == mItems[mItemCount - 1].get())
    {
        EmitVoid("LastAdditionalElementClicked");
        return;
    }
    const auto* chip = dynamic_cast<const EditableButton*>(inComponent);
    if (chip == nullptr || mActiveFilters == nullptr)
        return;
    for (size_t i = 0; i < mItemCount && i < mItems.size(); ++i)
        if (mItems[i]->GetText() == chip->GetText() && mItems[i]->getPosition() == chip->getPosition())
        {
            mActiveFilters->RemoveAt(i, true);
            return;
        }
}

bool ActiveFiltersComponent::keyPressed(const juce::KeyPress& inKey)
{
    const int code = inKey.getKeyCode();
    const bool plain = !inKey.getModifiers().isAnyModifierKeyDown();
    const size_t last = mItemCount == 0 ? 0 : mItemCount - 1;
    const bool tab = code == juce::KeyPress::tabKey;
    // Past either end of the chips the keys go on into the search bar.
    const bool pastAnEnd = plain && ((code == juce::KeyPress::leftKey && mKeyboardIndex == 0) ||
                                     (code == juce::KeyPress::rightKey && mKeyboardIndex == last));
    if (!tab && !pastAnEnd)
        return SmartFilledView::keyPressed(inKey);
    if (auto* panel = findParentComponentOfClass<PresetBrowser>())
    {
        panel->CloseFilterPanels();
        if (auto* bar = dynamic_cast<TextBox*>(panel->GetChild("searchbar", true)); bar != nullptr && bar->isShowing())
        {
            if (tab)
                bar->grabKeyboardFocus();
            else
                bar->StartEditing();
        }
    }
    return true;
}

void ActiveFiltersComponent::onSmartComponentFocusGained(DeclarativeUI::SmartComponent* inComponent)
{
    if (auto* chip = dynamic_cast<EditableButton*>(inComponent); chip != nullptr && mActiveFilters != nullptr)
    {
        chip->SetHighlighted(true);
        chip->repaint();
    }
}

void ActiveFiltersComponent::onSmartComponentFocusLost(DeclarativeUI::SmartComponent* inComponent)
{
    if (auto* chip = dynamic_cast<EditableButton*>(inComponent); chip != nullptr && mActiveFilters != nullptr)
    {
        chip->SetHighlighted(false);
        chip->repaint();
    }
}

void ActiveFiltersComponent::DecorateItem(EditableButton& ioItem, const std::string& /*inName*/, bool /*inSelected*/,
                                          bool /*inKnown*/)
{
    ioItem.SetToggled(false);
    const bool isLast = mData.mLastElement && mItemCount > 0 && mItemCount - 1 < mItems.size() &&
                        &ioItem == mItems[mItemCount - 1].get();
    if (isLast)
    {
        ioItem.SetTextColour(ADrawable::GetTextColour());
        if (mItemCount == 1)
        {
            ioItem.setVisible(false);
            return;
        }
    }
    else
    {
        ioItem.SetTextColour(mData.mTitleTextColour);
    }
    if (mData.mCross && ioItem.GetDeleteButton() == nullptr)
    {
        auto cross = std::make_unique<Button>(ioItem.getName().toStdString() + " delete", false);
        // An icon glyph: only the skin's glyph font has it.
        cross->SetFont(CSingleton<ALookAndFeel>::GetInstance().GetGlyphFont(), true);
        cross->SetText(kDeleteGlyph);
        cross->SetTextColour(mData.mTextColourActive);
        cross->setInterceptsMouseClicks(false, false);
        ioItem.SetDeleteButton(std::move(cross));
    }
}

void ActiveFiltersComponent::Relayout()
{
    // The flow shows hidden chips again; a last element with no filter before it stays hidden.
    SimpleFilledComponent::Relayout();
    if (mData.mLastElement && mItemCount == 1 && !mItems.empty())
        mItems[0]->setVisible(false);
}

} // namespace Velmora::JuceVelmoraLib
