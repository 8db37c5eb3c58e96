#include "jucevelmoralib/src/widgets/combobox/Combobox.h"

#include "jucevelmoralib/src/declarative/AsyncModal.h"
#include "jucevelmoralib/src/text/JuceText.h"
#include "jucevelmoralib/src/widgets/buttons/ButtonControlled.h"

#include "basictools/CException.h"
#include "basictools/CLog.h"
#include "basictools/stlutils/utils.h"

#include <algorithm>
#include <cmath>

namespace Velmora::JuceVelmoraLib {

namespace {

float NormalisedIndex(int32_t inIndex, int32_t inCount)
{
    return inCount > 1 ? static_cast<float>(inIndex) / static_cast<float>(inCount - 1) : 0.0f;
}

} // namespace

Combobox::Combobox(const std::string& inName, DeclarativeUI::IParameterControllerGenerator* inGenerator,
                   uint32_t inParamId)
    : Combobox(inName, inGenerator, std::vector<uint32_t>{inParamId})
{
}

Combobox::Combobox(const std::string& inName, DeclarativeUI::IParameterControllerGenerator* inGenerator,
                   const std::vector<uint32_t>& inParamIds)
    : ComboboxView(inName), IViewControlled(inGenerator, inParamIds, this)
{
    CheckParamIsDiscrete(inParamIds.empty() ? kNoParamId : inParamIds.front());
    SetClickOnMouseDown(true);
    InitModel();
}

Combobox::~Combobox() = default;

void Combobox::InitModel()
{
    mDisabledItems.assign(static_cast<size_t>(std::max(ItemCount(), 0)), false);
    ResetDisplayOrder();
    mDisplayValue = 0;
    UpdateViewFromModel();
    UpdateTextValue();
}

int32_t Combobox::ItemCount()
{
    return GetParamController().GetItemCount();
}

void Combobox::ResetDisplayOrder()
{
    const auto count = static_cast<size_t>(std::max(ItemCount(), 0));
    mParamToDisplay.resize(count);
    mDisplayToParam.resize(count);
    for (size_t i = 0; i < count; ++i)
        mParamToDisplay[i] = mDisplayToParam[i] = static_cast<int32_t>(i);
    mNbDisplayedItems = static_cast<uint32_t>(count);
    mNbMainListItems = count;
}

void Combobox::SetDisplayOrder(const std::vector<int32_t>& inValueIndices)
{
    const int32_t count = ItemCount();
    std::fill(mParamToDisplay.begin(), mParamToDisplay.end(), -1);
    std::fill(mDisplayToParam.begin(), mDisplayToParam.end(), -1);
    mNbDisplayedItems = 0;
    const std::string prefix = "display-order attribute on component " + getName().toStdString();
    for (size_t i = 0; i < inValueIndices.size(); ++i)
    {
        const int32_t value = inValueIndices[i];
        if (static_cast<uint32_t>(value) >= static_cast<uint32_t>(count) ||
            static_cast<size_t>(value) >= mParamToDisplay.size())
            throw CException(prefix + " out of order for indexParam " + std::to_string(value), "SetDisplayOrder",
                             __LINE__);
        if (i >= mDisplayToParam.size())
            throw CException(prefix + " out of order for indexDisplay " + std::to_string(count), "SetDisplayOrder",
                             __LINE__);
        mParamToDisplay[static_cast<size_t>(value)] = static_cast<int32_t>(i);
        mDisplayToParam[i] = value;
        ++mNbDisplayedItems;
    }
    mNbMainListItems = inValueIndices.size();
    UpdateViewFromModel();
}

void Combobox::UpdateViewFromModel()
{
    const int32_t count = ItemCount();
    if (mParamToDisplay.size() != static_cast<size_t>(std::max(count, 0)))
    {
        ResetDisplayOrder();
        mDisabledItems.assign(mParamToDisplay.size(), false);
    }
    float value = GetParamController().GetValue();
    if (!(value >= 0.0f))
    {
        VLOG_AT("gui", CLog::kError, "Combobox updated to a negative value",
                MakeLogNamedValue("getName()", getName().toStdString()), MakeLogNamedValue("param_value", value));
        value = 0.0f;
    }
    else if (value > 1.0f)
    {
        VLOG_AT("gui", CLog::kError, "Combobox updated to a > 1 value",
                MakeLogNamedValue("getName()", getName().toStdString()), MakeLogNamedValue("param_value", value));
        value = 1.0f;
    }
    const int32_t index = DiscreteIndexOf(value, count);
    mDisplayValue = mParamToDisplay.empty() ? 0 : mParamToDisplay[static_cast<size_t>(index)];
    if (mUpdateSelectedText)
        UpdateTextValue();
    if (auto* signal = GetDiscreteSignal())
        (*signal)(index);
}

void Combobox::UpdateTextValue()
{
    DeclarativeUI::IParameterController& controller = GetParamController();
    const std::vector<std::string> items = controller.GetItems();
    const int32_t index = DiscreteIndexOf(controller.GetValue(), controller.GetItemCount());
    if (items.empty() || static_cast<size_t>(index) >= items.size())
    {
        VLOG_AT("parameters", CLog::kError, "Combobox::UpdateTextValue failed", MakeLogNamedValue("item_index", index),
                MakeLogNamedValue("getName()", getName().toStdString()),
                MakeLogNamedValue("GetParameterController().GetTextArray().size()", items.size()));
        return;
    }
    const std::string& item = items[static_cast<size_t>(index)];
    std::string text = item;
    if (const auto replaced = mMainViewReplacementTexts.find(item); replaced != mMainViewReplacementTexts.end())
        text = replaced->second;
    else if (const auto own = mItemTexts.find(index); own != mItemTexts.end())
        text = own->second;
    TruncateText(text);
    if (mSwitchIdxSignal != nullptr)
        (*mSwitchIdxSignal)(index);
}

void Combobox::ApplyDisplayValue()
{
    if (mDisplayValue < 0 || (!mDisplayToParam.empty() && static_cast<size_t>(mDisplayValue) >= mDisplayToParam.size()))
        return;
    const int32_t index = mDisplayToParam.empty() ? 0 : mDisplayToParam[static_cast<size_t>(mDisplayValue)];
    if (index < 0)
        return;
    DeclarativeUI::IParameterController& controller = GetParamController();
    controller.BeginEdit();
    const float value = NormalisedIndex(index, controller.GetItemCount());
    if (mForceNotifyParam || controller.GetValue() != value)
        SetValue(value, true);
    controller.EndEdit();
    if (auto* signal = GetValueWithIdSignal())
        (*signal)(static_cast<int>(GetParamIdFromIdx(std::max(GetMainParamIndex(), 0))), value);
}

int32_t Combobox::GetParamIdxDisplayed()
{
    if (mDisplayValue == -1)
        return -1;
    if (mDisplayToParam.empty())
        return 0;
    if (mDisplayValue >= 0 && static_cast<size_t>(mDisplayValue) < mDisplayToParam.size())
        return mDisplayToParam[static_cast<size_t>(mDisplayValue)];
    VLOG_AT("parameters", CLog::kError, "Combobox::UpdateTextValue failed - invalid mDisplayValue",
            MakeLogNamedValue("mDisplayValue", mDisplayValue),
            MakeLogNamedValue("mDisplayToParam.size()", mDisplayToParam.size()));
    return -1;
}

std::string Combobox::MenuText(int32_t inValueIndex, const std::vector<std::string>& inItems) const
{
    if (const auto own = mItemTexts.find(inValueIndex); own != mItemTexts.end())
        return own->second;
    return inValueIndex >= 0 && static_cast<size_t>(inValueIndex) < inItems.size()
               ? inItems[static_cast<size_t>(inValueIndex)]
               : std::string();
}

bool Combobox::IsAdditionalEntry(int inResult)
{
    if (!mHasAdditionalParam || GetParamSlots().size() < 2)
        return false;
    size_t last = mNbMainListItems;
    for (const SubMenu& menu : mSubMenus)
        last += menu.mDisplayIndices.size();
    return static_cast<size_t>(inResult) == last + 1;
}

juce::PopupMenu Combobox::BuildDropDownMenu()
{
    const size_t before = mDisplayToParam.size();
    UpdateViewFromModel();
    const bool sameModel = before == mDisplayToParam.size();
    DeclarativeUI::IParameterController& controller = GetParamController();
    const std::vector<std::string> items = controller.GetItems();
    const auto isDisabled = [&](int32_t inValue)
    {
        return inValue >= 0 && static_cast<size_t>(inValue) < mDisabledItems.size() &&
               mDisabledItems[static_cast<size_t>(inValue)];
    };
    const auto valueAt = [&](size_t inDisplay)
    { return inDisplay < mDisplayToParam.size() ? mDisplayToParam[inDisplay] : -1; };

    juce::PopupMenu menu;
    menu.setLookAndFeel(&getLookAndFeel());
    // The header is the name a user knows the parameter by; the identifier only where it has none.
    if (mHeader)
        menu.addSectionHeader(ToJuceText(!mHeaderName.empty()                   ? mHeaderName
                                         : !controller.GetDisplayName().empty() ? controller.GetDisplayName()
                                                                                : controller.GetName()));
    const int itemHeight =
        mItemHeight > 0 ? static_cast<int>(static_cast<float>(getHeight()) * mItemHeightRatio) : getHeight();
    for (size_t j = 0; j < mNbMainListItems; ++j)
    {
        const int32_t value = valueAt(j);
        const std::string text = MenuText(value, items);
        const bool current = static_cast<int32_t>(j) == mDisplayValue;
        if (!mUsesIcon)
        {
            menu.addItem(static_cast<int>(j) + 1, ToJuceText(text), current || !isDisabled(value),
                         current && sameModel);
            continue;
        }
        auto item = std::make_unique<ComboboxIconItem>(text);
        item->SetText(text);
        item->GetTextPart().SetFont(GetNormalDrawable().GetTextPart().GetScaledFont());
        item->GetTextPart().SetFontSize(GetNormalDrawable().GetTextPart().GetScaledFont().getHeight());
        item->SetHoverColour(GetHoverColour());
        item->SetTextColour(GetNormalDrawable().GetTextColour());
        if (current)
        {
            item->GetBackground().SetColour(mBgActiveColour);
            item->mSelected = true;
        }
        menu.addCustomItem(static_cast<int>(j) + 1,
                           std::make_unique<ComboboxIconEntry>(std::move(item), getWidth(), itemHeight), nullptr);
    }
    int next = static_cast<int>(mNbMainListItems);
    for (const SubMenu& sub : mSubMenus)
    {
        juce::PopupMenu subMenu;
        for (const int32_t display : sub.mDisplayIndices)
        {
            const int32_t value = valueAt(static_cast<size_t>(display));
            const bool current = display == mDisplayValue;
            subMenu.addItem(++next, ToJuceText(MenuText(value, items)), current || !isDisabled(value), current);
        }
        menu.addSubMenu(ToJuceText(sub.mTitle), subMenu, sub.mEnabled);
    }
    if (GetParamSlots().size() >= 2 && mHasAdditionalParam)
    {
        const uint32_t extra = GetParamIdFromIdx(1);
        menu.addSeparator();
        menu.addItem(++next, ToJuceText(GetParamName(extra)), true, GetParamController(extra).GetValue() > 0.5f);
    }
    return menu;
}

void Combobox::ShowDropDownMenu(std::function<void()> inAfterPick)
{
    juce::PopupMenu menu = BuildDropDownMenu();
    const int entryHeight = mItemHeight > 0 ? static_cast<int>(GetScale() * static_cast<float>(mItemHeight)) : 0;
    juce::PopupMenu::Options options;
    if (!mAlignPopupRight)
    {
        options = options.withTargetComponent(this).withStandardItemHeight(entryHeight);
        if (entryHeight > 0)
            options = options.withMaximumNumColumns(1);
    }
    else
    {
        const juce::Point<int> corner = localPointToGlobal(juce::Point<int>(getWidth(), getHeight()));
        options = options.withTargetComponent(this)
                      .withTargetScreenArea(juce::Rectangle<int>(corner.x, corner.y, 0, 0))
                      .withStandardItemHeight(entryHeight);
    }
    // The pick may come after a GUI rebuild destroyed the combobox.
    PickFromMenu(menu, options,
                 [safe = juce::Component::SafePointer<Combobox>(this), after = std::move(inAfterPick)](int inResult)
                 {
                     if (auto* box = safe.getComponent())
                     {
                         box->HandleMenuResult(inResult);
                         if (inResult > 0 && after)
                             after();
                     }
                 });
}

void Combobox::HandleMenuResult(int inResult)
{
    if (inResult <= 0)
        return;
    if (IsAdditionalEntry(inResult))
    {
        const uint32_t extra = GetParamIdFromIdx(1);
        SetValueOf(extra, GetParamController(extra).GetValue() > 0.5f ? 0.0f : 1.0f, false);
        return;
    }
    mDisplayValue = inResult - 1;
    ApplyDisplayValue();
    if (mClickOnItemSignal != nullptr)
        (*mClickOnItemSignal)(mDisplayValue);
    if (mClickOnItemStringSignal != nullptr)
        (*mClickOnItemStringSignal)(GetNormalDrawable().GetText());
}

void Combobox::mouseDown(const juce::MouseEvent& inEvent)
{
    // A main slot without a controller (released by a rebinding owner) has nothing to ask: the
    // press is logged, and nothing is thrown into the host's event.
    const ParamSlot* main = MainSlot();
    DeclarativeUI::IParameterController* controller = main != nullptr ? main->mController.get() : nullptr;
    if (controller == nullptr)
    {
        VLOG_AT("parameters", CLog::kError, "invalid controller for param ", GetMainParamId());
        return;
    }
    const bool popupClick = inEvent.mods.isRightButtonDown() || inEvent.mods.isCtrlDown();
    const bool taken = controller->SelectForMidiLearn(popupClick, false);
    const bool usable = (isEnabled() || IsReactingToMouseWhenDisabled()) && !taken;
    if (usable && !controller->GetItems().empty())
    {
        SmartComponent::mouseDown(inEvent);
        if (mShowPopup)
            ShowDropDownMenu();
    }
}

void Combobox::InitAfterBuild()
{
    if (mItemHeight > 0 && getHeight() > 0)
        mItemHeightRatio = static_cast<float>(mItemHeight) / static_cast<float>(getHeight());
    ComboboxView::InitAfterBuild();
    UpdateViewFromModel();
}

void Combobox::PaintOverlay(juce::Graphics& ioGraphics)
{
    const DeclarativeUI::MidiAssignable* midi = GetLearnRecord(GetMainParamId());
    if (midi == nullptr || !midi->PaintOverlay(ioGraphics))
        return;
    if (const juce::Image image = GetImage("bg-image"); image.isValid())
        ioGraphics.drawImage(image, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit, true);
    else
        ioGraphics.fillRect(getLocalBounds());
}

std::unique_ptr<juce::AccessibilityHandler> Combobox::createAccessibilityHandler()
{
    return std::make_unique<ComboboxAH>(*this);
}

void Combobox::SetNextItem()
{
    // Nothing to step through when no entry is displayed.
    if (mNbDisplayedItems == 0)
        return;
    mDisplayValue = static_cast<int32_t>((static_cast<uint32_t>(mDisplayValue) + 1u) % mNbDisplayedItems);
    ApplyDisplayValue();
}

void Combobox::SetPreviousItem()
{
    if (mNbDisplayedItems == 0)
        return;
    const auto count = static_cast<int64_t>(mNbDisplayedItems);
    int64_t previous = (static_cast<int64_t>(mDisplayValue) - 1) % count;
    if (previous < 0)
        previous += count;
    mDisplayValue = static_cast<int32_t>(previous);
    ApplyDisplayValue();
}

void Combobox::SwitchToIdx(int inIndex)
{
    const int32_t count = ItemCount();
    // Held to the parameter's values: the slot's caller may send any integer.
    const int32_t index = std::clamp(inIndex, 0, std::max(count - 1, 0));
    const float value = NormalisedIndex(index, count);
    SetValue(value, true);
    if (auto* signal = GetValueWithIdSignal())
        (*signal)(static_cast<int>(GetParamIdFromIdx(std::max(GetMainParamIndex(), 0))), value);
}

void Combobox::SetItemDisabled(int inIndex, bool inDisabled)
{
    if (inIndex < 0 || static_cast<size_t>(inIndex) >= mDisabledItems.size())
        return;
    mDisabledItems[static_cast<size_t>(inIndex)] = inDisabled;
}

void Combobox::SetAllItemDisabled(bool inDisabled)
{
    std::fill(mDisabledItems.begin(), mDisabledItems.end(), inDisabled);
}

void Combobox::SetItemText(const std::string& inText, int inIndex)
{
    mItemTexts[inIndex] = inText;
    UpdateTextValue();
}

void Combobox::AddMainViewReplacementText(const std::unordered_map<std::string, std::string>& inReplacements)
{
    const std::vector<std::string> items = GetParamController().GetItems();
    for (const auto& [item, text] : inReplacements)
    {
        if (std::find(items.begin(), items.end(), item) == items.end())
        {
            VLOG_AT("gui", CLog::kError, "Combobox ", MakeLogNamedValue("getName()", getName().toStdString()),
                    " received a non valid replacement text: ", item);
            continue;
        }
        mMainViewReplacementTexts[item] = text;
        UpdateTextValue();
    }
}

bool Combobox::RegisterSignalImpl(const std::string& inName)
{
    using namespace DeclarativeUI;
    // A signal asked for again is registered again, never replaced: connections keep pointing at it.
    const auto intSignal = [&](std::unique_ptr<boost::signals2::signal<void(int)>>& ioSignal)
    {
        if (ioSignal == nullptr)
            ioSignal = std::make_unique<boost::signals2::signal<void(int)>>();
        RegisterSignal(inName, e_void_int, ioSignal.get());
        return true;
    };
    if (inName == "SwitchIdx")
        return intSignal(mSwitchIdxSignal);
    if (inName == "ClickOnItem")
        return intSignal(mClickOnItemSignal);
    if (inName == "ClickOnItemString")
    {
        if (mClickOnItemStringSignal == nullptr)
            mClickOnItemStringSignal = std::make_unique<boost::signals2::signal<void(const std::string&)>>();
        RegisterSignal(inName, e_void_string, mClickOnItemStringSignal.get());
        return true;
    }
    return SmartComponent::RegisterSignalImpl(inName);
}

const DeclarativeUI::SlotRow<Combobox> Combobox::kSlots[] = {
    {"SetNextItem", &Combobox::SetNextItem},
    {"SetPreviousItem", &Combobox::SetPreviousItem},
    {"SwitchToIdx", &Combobox::SwitchToIdx},
    {"SetItemDisabled", &Combobox::SetItemDisabledSlot},
    {"SetAllItemDisabled", &Combobox::SetAllItemDisabledSlot},
    {"SetItemText", &Combobox::SetItemText},
    {"OpenDropDown", &Combobox::OpenDropDown},
    {"SetTextColorHover", &Combobox::SetTextColorHover},
    {"SetDropDownColor", &Combobox::SetDropDownColor},
    {"SetDropDownColorHover", &Combobox::SetDropDownColorHover},
    {"AddRenamedElements", &Combobox::AddRenamedElements},
};

bool Combobox::RegisterSlotImpl(const std::string& inName)
{
    return DeclarativeUI::RegisterSlotNamed(*this, kSlots, inName) || SmartComponent::RegisterSlotImpl(inName);
}

// ---- Slots ----

void Combobox::SetItemDisabledSlot(int inIndex, int inFlag)
{
    SetItemDisabled(inIndex, inFlag != 0);
}

void Combobox::SetAllItemDisabledSlot(int inFlag)
{
    SetAllItemDisabled(inFlag != 0);
}

void Combobox::OpenDropDown()
{
    ShowDropDownMenu();
}

void Combobox::SetTextColorHover(const std::string& inText)
{
    GetHoverDrawable().SetTextColour(DeclarativeUI::ColourFromSlotText(inText));
}

void Combobox::SetDropDownColor(const std::string& inText)
{
    SetDropDownColour(DeclarativeUI::ColourFromSlotText(inText));
}

void Combobox::SetDropDownColorHover(const std::string& inText)
{
    SetDropDownHoverColour(DeclarativeUI::ColourFromSlotText(inText));
    RepaintPaintArea();
}

void Combobox::AddRenamedElements(const std::string& inText)
{
    if (inText.empty())
        return;
    std::unordered_map<std::string, std::string> replacements;
    for (const std::string& piece : SplitString(inText, ";", SplitMode::AnyCharacter))
    {
        const std::vector<std::string> parts = SplitString(piece, ",", SplitMode::AnyCharacter);
        if (parts.size() != 2)
        {
            VLOG_AT("gui", CLog::kError, "Combobox ", MakeLogNamedValue("getName()", getName().toStdString()),
                    " received a badly formatted replacement text: ", piece);
            continue;
        }
        replacements[parts[0]] = parts[1];
    }
    AddMainViewReplacementText(replacements);
}

} // namespace Velmora::JuceVelmoraLib
