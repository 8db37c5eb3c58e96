#include "jucevelmoralib/src/presets/PresetBrowser/SimpleFilledComponent.h"

#include "jucevelmoralib/src/core/DeclarativeUI/SignalConnector.h"
#include "jucevelmoralib/src/core/Utils/XMLUtils.h"
#include "jucevelmoralib/src/declarative/ComponentVariants.h"
#include "jucevelmoralib/src/declarative/IAccessibilityLayer.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/declarative/Skin/VelmoraImageManager.h"
#include "jucevelmoralib/src/declarative/graphics/TextDrawable.h"
#include "jucevelmoralib/src/text/JuceText.h"
#include "jucevelmoralib/src/widgets/SharedPopups.h"
#include "jucevelmoralib/src/widgets/WidgetAttributeReader.h"
#include "jucevelmoralib/src/widgets/ZoomableComponent.h"
#include "jucevelmoralib/src/widgets/dialogs/TextInputPopup.h"

#include "basictools/CSingleton.h"
#include "basictools/expression/ArithmeticExpression.h"
#include "basictools/stlutils/Numbers.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <stdexcept>

namespace Velmora::JuceVelmoraLib {

namespace {

// Where a tile without "item-h" reports it.
constexpr std::string_view kItemHeightSource = "PresetBrowser/SmartFilledComponent";
constexpr int kItemHeightLine = 1438;

using DeclarativeUI::e_void_int;
using DeclarativeUI::e_void_string;
using DeclarativeUI::e_void_string_int;
using DeclarativeUI::e_void_void;

// Four comma-separated integers, else nothing.
std::vector<int> ParseBounds(const std::string& inText)
{
    std::vector<int> values;
    size_t start = 0;
    while (start <= inText.size())
    {
        const size_t comma = std::min(inText.find(',', start), inText.size());
        const std::string part = inText.substr(start, comma - start);
        const std::optional<int> value = WholeNumber<int>::Value(part);
        if (!value)
            return {};
        values.push_back(*value);
        start = comma + 1;
    }
    return values.size() == 4 ? values : std::vector<int>{};
}

std::vector<std::string> Split(const std::string& inText)
{
    std::vector<std::string> names;
    size_t start = 0;
    while (start <= inText.size())
    {
        const size_t comma = std::min(inText.find(',', start), inText.size());
        if (comma > start)
            names.push_back(inText.substr(start, comma - start));
        start = comma + 1;
    }
    return names;
}

bool IsOneComponent(const std::string& inName)
{
    if (inName.empty() || inName == "." || inName == "..")
        return false;
    return inName.find('/') == std::string::npos && inName.find('\\') == std::string::npos &&
           inName.find('\0') == std::string::npos;
}

} // namespace

SimpleFilledComponent::SFilledComponentData SimpleFilledComponent::ReadFilledComponentData(
    const XmlNode& inNode, DeclarativeUI::SShared& ioShared)
{
    const WidgetAttributeReader reader(inNode, ioShared);
    SFilledComponentData data;
    const auto colour = [&](std::string_view inName, juce::Colour& ioColour)
    {
        if (const auto read = reader.Colour(inName))
            ioColour = *read;
    };
    // An expression read after the text constants; a flag when above 0.
    const auto positive = [&](std::string_view inName, bool inDefault)
    {
        return reader.Has(inName)
                   ? ArithmeticExpression::Evaluate(reader.Text(inName), ioShared.GetDoubleConstants()) > 0.0
                   : inDefault;
    };

    data.mElementsByRow = reader.Integer("elem-by-row", data.mElementsByRow);
    data.mMaxRows = reader.Integer("max-rows", data.mMaxRows);
    data.mPadding = reader.Integer("padding", data.mPadding);
    data.mBottomPadding = reader.Flag("bottom-padding", data.mBottomPadding);
    colour("item-active-color", data.mItemActiveColour);
    colour("text-color-active", data.mTextColourActive);
    colour("border-color-active", data.mBorderColourActive);
    colour("border-hover-color", data.mBorderHoverColour);
    colour("text-color-hover", data.mTextColourHover);
    colour("item-hover-color", data.mItemHoverColour);
    colour("hover-active-color", data.mHoverActiveColour);
    colour("item-disable-color", data.mItemDisableColour);
    colour("item-bg-disable-color", data.mItemBgDisableColour);
    colour("item-border-disable-color", data.mItemBorderDisableColour);
    data.mDefaultSelected = reader.Text("default-selected");
    reader.Required("item-h", {}, kItemHeightSource, kItemHeightLine);
    data.mItemHeight = reader.Integer("item-h", 0);
    colour("item-bg-color", data.mItemBgColour);
    colour("title-text-color", data.mTitleTextColour);
    colour("title-text-selected-color", data.mTitleTextSelectedColour);
    const std::string notMatching = reader.Raw("not-matching");
    if (notMatching == "hide")
        data.mNotMatching = kHide;
    else if (notMatching == "obscure")
        data.mNotMatching = kObscure;
    else if (notMatching == "show")
        data.mNotMatching = kShow;
    data.mMultipleSelection = reader.Flag("multiple-selection", data.mMultipleSelection);
    data.mMultipleSelectionUsingCommand =
        reader.Flag("multiple-selection-using-command", data.mMultipleSelectionUsingCommand);
    data.mEnableIcon = reader.Flag("enable-icon", data.mEnableIcon);
    {
        // A plain decimal integer as atoi reads it: one that is not a number gives 0.
        data.mCharsBeforeEllipsize = AtoAs<int>(reader.Raw("nb-char-before-ellipsize"));
    }
    data.mItemBgImageOn = reader.Text("item-bg-img-on");
    data.mItemBgImageOff = reader.Text("item-bg-img-off");
    data.mItemBgImageOnHover = reader.Text("item-bg-img-on-hover");
    data.mItemBgImageOffHover = reader.Text("item-bg-img-off-hover");
    data.mItemBgImageDisable = reader.Text("item-bg-img-disable");
    const bool hasLastElement = reader.Has("last-element");
    data.mLastElement = positive("last-element", false);
    if (hasLastElement && reader.Has("last-element-name"))
        data.mLastElementName = reader.Text("last-element-name");
    data.mDynamicWidth = reader.Flag("dynamic-width", data.mDynamicWidth);
    data.mDisplayTitleOutOfElement = reader.Flag("display-title-out-of-element", data.mDisplayTitleOutOfElement);
    data.mTitleBounds = reader.Text("title-bounds");
    data.mTitleFontSizeRatio = reader.Number("title-fontsize-ratio", data.mTitleFontSizeRatio);
    if (reader.Has("title-justification"))
        data.mTitleJustification = GetJustificationFromAttribute(reader.Text("title-justification"), reader.Tag());
    data.mElementResize = reader.Flag("element-resize", data.mElementResize);
    data.mElementBounds = reader.Text("element-bounds");
    data.mImagePath = reader.Text("image-path");
    data.mImageType = reader.Text("image-type", data.mImageType);
    data.mSeparator = positive("separator", data.mSeparator);
    colour("separator-color", data.mSeparatorColour);
    data.mCross = positive("cross", data.mCross);
    data.mHighlightAlpha = reader.Number("highlight-alpha", data.mHighlightAlpha);
    data.mPreviewPanel = reader.Flag("preview-panel", data.mPreviewPanel);
    data.mCloseOnClick = reader.Flag("close-on-click", data.mCloseOnClick);
    data.mIsTitleButton = reader.Flag("is-title-button", data.mIsTitleButton);
    data.mAdaptToChildrenWidth = reader.Flag("adapt-to-children-width", data.mAdaptToChildrenWidth);
    data.mItemRoundedCornersSize = reader.Integer("item-rounded-corners-size", 0);
    data.mItemBorderThickness = reader.Integer("item-border-thickness", 0);
    data.mIcon = Button::GetIconAttribute(inNode, ioShared);
    return data;
}

std::unique_ptr<SimpleFilledComponent> SimpleFilledComponent::Create(const XmlNode& inNode, const std::string& inName,
                                                                     DeclarativeUI::SShared& ioShared)
{
    return std::make_unique<SimpleFilledComponent>(inName, ReadFilledComponentData(inNode, ioShared));
}

SimpleFilledComponent::SimpleFilledComponent(const std::string& inName, const SFilledComponentData& inData)
    : SmartComponent(inName),
      ISmartComponentListener(inName + "_Listener"),
      mData(inData),
      mElementsByRow(inData.mElementsByRow),
      mMaxRows(inData.mMaxRows),
      mItemHeight(inData.mItemHeight)
{
    mTitleBounds = ParseBounds(mData.mTitleBounds);
    mElementBounds = ParseBounds(mData.mElementBounds);
    if (mMaxRows != 0)
    {
        mFirstVisibleIndex = 0;
        mShowAll = false;
    }
    SetHeight(mItemHeight);
}

SimpleFilledComponent::~SimpleFilledComponent()
{
    for (auto& item : mItems)
        item->RemoveListener(this);
}

// ---- Signals and slots ----

bool SimpleFilledComponent::RegisterSignalImpl(const std::string& inName)
{
    static const std::set<std::string> voids{"Reorganized", "ElementClicked", "LastAdditionalElementClicked"};
    static const std::set<std::string> ints{"IsEmpty", "DisablePrevious", "DisableNext", "HideSeeAll"};
    static const std::set<std::string> strings{"UpdateListenersColor", "ElementClickedString", "SelectedNames"};
    const auto keep = [&](auto& ioSignals, DeclarativeUI::SignalType inType)
    {
        auto& signal = ioSignals[inName];
        if (signal == nullptr)
            signal = std::make_unique<typename std::decay_t<decltype(signal)>::element_type>();
        RegisterSignal(inName, inType, signal.get());
        return true;
    };
    if (voids.count(inName) != 0)
        return keep(mVoidSignals, e_void_void);
    if (ints.count(inName) != 0)
        return keep(mIntSignals, e_void_int);
    if (strings.count(inName) != 0)
        return keep(mStringSignals, e_void_string);
    if (inName == "AddOrRemoveNames")
        return keep(mStringIntSignals, e_void_string_int);
    return SmartComponent::RegisterSignalImpl(inName);
}

const DeclarativeUI::SlotRow<SimpleFilledComponent> SimpleFilledComponent::kSlots[] = {
    {"FillWithNames", &SimpleFilledComponent::FillWithNames},
    {"SelectedNames", &SimpleFilledComponent::SetSelectedNamesText},
    {"ClearSelection", &SimpleFilledComponent::ClearSelectionOnly},
    {"ClearSelectionAndRefilter", &SimpleFilledComponent::ClearSelectionAndRefilter},
    {"SetTextColorActive", &SimpleFilledComponent::SetTextColourActive},
    {"ScrollPrevious", &SimpleFilledComponent::ScrollPrevious},
    {"ScrollNext", &SimpleFilledComponent::ScrollNext},
    {"ShowAll", &SimpleFilledComponent::ShowAll},
    {"FocusFirstButton", &SimpleFilledComponent::FocusFirstButton},
    {"GrabKeyboardFocus", &SimpleFilledComponent::GrabKeyboardFocus},
};

bool SimpleFilledComponent::RegisterSlotImpl(const std::string& inName)
{
    return DeclarativeUI::RegisterSlotNamed(*this, kSlots, inName) || SmartComponent::RegisterSlotImpl(inName);
}

// ---- Slots ----

void SimpleFilledComponent::FillWithNames(const std::string& inText)
{
    const auto names = Split(inText);
    SetNames(names, 0, true);
    SetSelectedNames(names, false);
}

void SimpleFilledComponent::SetSelectedNamesText(const std::string& inText)
{
    SetSelectedNames(Split(inText), false);
}

void SimpleFilledComponent::ClearSelectionOnly()
{
    ClearSelection(false);
}

void SimpleFilledComponent::ClearSelectionAndRefilter()
{
    ClearSelection(true);
}

void SimpleFilledComponent::FocusFirstButton(int /*inValue*/)
{
    FocusFirstOrLastItem(true);
}

void SimpleFilledComponent::GrabKeyboardFocus(int /*inValue*/)
{
    grabKeyboardFocus();
}

void SimpleFilledComponent::EmitVoid(const std::string& inName)
{
    if (const auto found = mVoidSignals.find(inName); found != mVoidSignals.end())
        (*found->second)();
}

void SimpleFilledComponent::EmitInt(const std::string& inName, int inValue)
{
    if (const auto found = mIntSignals.find(inName); found != mIntSignals.end())
        (*found->second)(inValue);
}

void SimpleFilledComponent::EmitString(const std::string& inName, const std::string& inValue)
{
    if (const auto found = mStringSignals.find(inName); found != mStringSignals.end())
        (*found->second)(inValue);
}

void SimpleFilledComponent::EmitStringInt(const std::string& inName, const std::string& inText, int inValue)
{
    if (const auto found = mStringIntSignals.find(inName); found != mStringIntSignals.end())
        (*found->second)(inText, inValue);
}

std::string SimpleFilledComponent::JoinNames(const std::vector<std::string>& inNames)
{
    std::string joined;
    for (const std::string& name : inNames)
        joined += (joined.empty() ? "" : ",") + name;
    return joined;
}

// ---- Build hooks ----

void SimpleFilledComponent::InitAfterBuild()
{
    SmartComponent::InitAfterBuild();
    mTemplates = TakeExtraDrawables();
    if (mElementsByRow < 1)
        return;
    // Each template fills one cell of a row.
    const float padding = static_cast<float>(mData.mPadding) * mZoom;
    const float cellWidth = (static_cast<float>(getWidth()) - static_cast<float>(mElementsByRow - 1) * padding) /
                            static_cast<float>(mElementsByRow);
    const juce::Rectangle<float> cell(0.0f, 0.0f, std::max(0.0f, cellWidth), static_cast<float>(mItemHeight) * mZoom);
    for (const auto& drawable : mTemplates)
    {
        drawable->SetParent(this);
        drawable->SetBounds(cell);
    }
}

void SimpleFilledComponent::InitAfterAllGUILoaded(DeclarativeUI::SShared& ioShared)
{
    SmartComponent::InitAfterAllGUILoaded(ioShared);
    // A GUI file without the popups keeps working; a "MessagePopup" of another type is a fault of the file.
    mMessagePopup = ioShared.GetComponents().contains("MessagePopup")
                        ? &GetRequiredComponentAs<MessagePopup>(ioShared, "MessagePopup")
                        : nullptr;
    mTextInputPopup = FindComponentAs<TextInputPopup>(ioShared, "TextInputPopup");
    if (mFirstVisibleIndex != -1 && !mShowAll)
    {
        mFirstVisibleIndex = std::max(0, mFirstVisibleIndex - mElementsByRow + 1);
        EmitPagingState();
    }
    mBuilt = true;
    mZoomableContainer = findParentComponentOfClass<ZoomableComponent>();
}

juce::MouseEvent SimpleFilledComponent::HoverEvent(juce::Component& ioItem)
{
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {}, {},
                            juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &ioItem, &ioItem,
                            juce::Time::getCurrentTime(), {}, juce::Time::getCurrentTime(), 0, false);
}

// ---- Names and items ----

bool SimpleFilledComponent::IsLastElementItem(size_t inIndex) const
{
    return mData.mLastElement && mItemCount > 0 && inIndex == mItemCount - 1;
}

std::vector<std::string> SimpleFilledComponent::GetSelectedNames() const
{
    std::set<std::string> names;
    for (size_t i = 0; i < mItemCount && i < mItems.size(); ++i)
    {
        const std::string& name = mItems[i]->GetText();
        if (mItems[i]->IsToggled() && name != GetPlaceholderText() &&
            !(mData.mLastElement && name == mData.mLastElementName))
            names.insert(name);
    }
    return {names.begin(), names.end()};
}

std::vector<std::string> SimpleFilledComponent::GetAllNames() const
{
    std::vector<std::string> names;
    for (const auto& item : mItems)
        names.push_back(item->GetText());
    return names;
}

bool SimpleFilledComponent::IsNameSelected(const std::string& inName) const
{
    const auto selected = GetSelectedNames();
    return std::binary_search(selected.begin(), selected.end(), inName);
}

bool SimpleFilledComponent::IsNameDisabled(const std::string& inName) const
{
    for (const auto& item : mItems)
        if (item->GetText() == inName && !item->isEnabled())
            return true;
    return false;
}

std::set<std::string> SimpleFilledComponent::GetVisibleNames() const
{
    std::set<std::string> names;
    for (const auto& item : mItems)
        if (item->isVisible() && item->GetText() != GetPlaceholderText() &&
            !(mData.mLastElement && item->GetText() == mData.mLastElementName))
            names.insert(item->GetText());
    return names;
}

ToggleAttributes SimpleFilledComponent::ItemToggleLook() const
{
    ToggleAttributes toggle;
    toggle.mActiveBackgroundColour = mData.mItemActiveColour;
    toggle.mActiveTextColour = mData.mTextColourActive;
    toggle.mHoverTextColour = mData.mTextColourHover;
    toggle.mActiveBorderColour = mData.mBorderColourActive;
    toggle.mHoverBorderColour = mData.mBorderHoverColour;
    // A tile drawn with a border gives its chips one too: in the active text colour unless an
    // active border colour is given, and a hover border that is a fainter copy unless one is given.
    if (GetBorderPart().GetThickness() > 0.0f)
    {
        if (mData.mBorderColourActive == NoButtonColour())
            toggle.mActiveBorderColour = mData.mTextColourActive;
        if (mData.mBorderHoverColour == NoButtonColour())
        {
            const float alpha = std::clamp(mData.mHighlightAlpha, 0.0f, 1.0f);
            toggle.mHoverBorderColour =
                toggle.mActiveBorderColour.withAlpha(static_cast<uint8_t>(std::lround(alpha * 255.0f)));
        }
    }
    toggle.mHoverActiveFillColour = mData.mHoverActiveColour;
    toggle.mImageOn = mData.mItemBgImageOn;
    toggle.mImageOff = mData.mItemBgImageOff;
    toggle.mImageHoverOn = mData.mItemBgImageOnHover.empty() ? mData.mItemBgImageOn : mData.mItemBgImageOnHover;
    toggle.mImageHoverOff = mData.mItemBgImageOffHover.empty() ? mData.mItemBgImageOff : mData.mItemBgImageOffHover;
    toggle.mImageDisabled = mData.mItemBgImageDisable;
    return toggle;
}

void SimpleFilledComponent::ApplyItemFont(EditableButton& ioItem)
{
    const juce::Font font = GetTextPart().GetScaledFont();
    ioItem.SetFont(font, false);
    ioItem.SetFontSize(font.getHeight());
}

void SimpleFilledComponent::ApplyItemColours(EditableButton& ioItem)
{
    const ToggleAttributes toggle = ItemToggleLook();
    ioItem.SetTextColour(ADrawable::GetTextColour());
    ioItem.GetBackground().SetColour(mData.mItemBgColour);
    ioItem.InitAfterBuild();
    ioItem.SetToggleAttributes(toggle);
    if (mData.mItemDisableColour != NoButtonColour())
        ioItem.SetDisableColour(mData.mItemDisableColour);
    ioItem.GetBorderPart().SetThickness(static_cast<float>(mData.mItemBorderThickness) * GetScale());
    ioItem.SetRoundedCorners(GetRoundedCorners());
    ioItem.SetRoundedCornersSize(static_cast<float>(mData.mItemRoundedCornersSize) * GetScale());
    ioItem.AddListener(this);
}

void SimpleFilledComponent::SetItemCount(size_t inCount)
{
    mItems.reserve(inCount);
    const size_t existing = mItems.size();
    for (size_t i = existing; i < inCount; ++i)
    {
        auto item =
            std::make_unique<EditableButton>(getName().toStdString() + " filters button " + std::to_string(i), false);
        item->setSize(item->getWidth(), static_cast<int>(static_cast<float>(mItemHeight) * mZoom));
        ApplyItemFont(*item);
        if (mData.mPreviewPanel)
            item->SetToggleable(false);
        ApplyItemColours(*item);
        item->GetTextPart().SetJustification(GetTextPart().GetJustification());
        item->SetMaxDisplayChars(mData.mCharsBeforeEllipsize);
        for (const auto& drawable : mTemplates)
            item->AddExtraDrawable(CopyDrawable(drawable.get()));
        if (!mTemplates.empty())
            item->LayoutChildren();
        addAndMakeVisible(*item);
        mItems.push_back(std::move(item));
    }
    if (mData.mSeparator && mElementsByRow > 0)
        for (size_t r = existing / static_cast<size_t>(mElementsByRow);
             r < inCount / static_cast<size_t>(mElementsByRow); ++r)
        {
            auto separator = std::make_unique<DeclarativeUI::SmartComponent>(getName().toStdString() +
                                                                             " filters separator " + std::to_string(r));
            separator->setSize(getWidth(), std::max(1, static_cast<int>(mZoom * 2.0f)));
            separator->GetBackground().SetColour(mData.mSeparatorColour);
            separator->setInterceptsMouseClicks(false, false);
            addChildComponent(*separator);
            mSeparators.push_back(std::move(separator));
        }
    if (inCount > mItemCount)
        for (size_t i = mItemCount; i < std::min(existing, inCount); ++i)
            mItems[i]->setVisible(true);
    else
        for (size_t i = inCount; i < std::min(mItems.size(), mItemCount); ++i)
        {
            // Without arrow keys the items are layer members: move the focus on before it is hidden.
            if (inCount == 0 && !mArrowKeyNavigation && GetAccessibilityLayer() != nullptr)
                mItems[i]->keyPressed(juce::KeyPress(juce::KeyPress::tabKey));
            mItems[i]->setVisible(false);
            if (i < mTitles.size() && mTitles[i] != nullptr)
                mTitles[i]->setVisible(false);
        }
    mItemCount = inCount;
    EmitInt("IsEmpty", mItemCount == 0 ? 1 : 0);
    const bool fits = mElementsByRow >= static_cast<int>(mItemCount);
    EmitInt("DisableNext", fits ? 1 : 0);
    EmitInt("HideSeeAll", fits ? 1 : 0);
}

void SimpleFilledComponent::SetNames(const std::vector<std::string>& inNames, int inMode, bool inClearLog)
{
    std::vector<std::string> names = inNames;
    if (mData.mLastElement)
        names.push_back(mData.mLastElementName);
    SetItemCount(names.size());
    for (size_t i = 0; i < names.size(); ++i)
    {
        if (i >= mItems.size())
            throw std::out_of_range("SmartFilledComponent: index out of range");
        EditableButton& item = *mItems[i];
        item.SetText(names[i]);
        item.setTitle(ToJuceText(names[i] + mAccessibilitySuffix));
        const bool placeholder = names[i] == GetPlaceholderText();
        if (!placeholder && item.IsEditingText())
            item.EndEditing();
        item.SetEditable(placeholder);
        // A reused item drops the look of its earlier role (the layout moves a chip's label clear of
        // its cross again).
        item.SetTextX(0.0f);
        item.GetTextPart().SetJustification(GetTextPart().GetJustification());
        RefreshItem(i);
    }
    LayoutChildren();
    mRecordChanges = inMode != 0;
    if (inClearLog)
        mChangeLog.clear();
    if (GetStringSignal(DeclarativeUI::StandardSignal::ComponentChanged) != nullptr)
    {
        const auto selected = GetSelectedNames();
        const auto visible = GetVisibleNames();
        std::vector<std::string> shown;
        std::set_intersection(selected.begin(), selected.end(), visible.begin(), visible.end(),
                              std::back_inserter(shown));
        Emit(DeclarativeUI::StandardSignal::ComponentChanged, JoinNames(shown));
    }
}

void SimpleFilledComponent::RefreshItem(size_t inIndex)
{
    if (inIndex >= mItems.size())
        throw std::out_of_range("SmartFilledComponent: index out of range");
    mRefreshing = true;
    EditableButton& item = *mItems[inIndex];
    const std::string name = item.GetText();
    bool selected = IsNameSelected(name);
    const bool known = IsNameKnown(name);
    const juce::Colour textColour = ADrawable::GetTextColour();
    switch (mData.mNotMatching)
    {
    case kHide:
        item.setVisible(known);
        if (!known)
            selected = false;
        item.SetToggled(selected);
        break;
    case kShow:
        item.setVisible(inIndex < mItemCount);
        item.SetToggled(selected);
        item.GetBackground().SetColour(GetItemColour(inIndex, selected));
        break;
    default:
        item.setVisible(inIndex < mItemCount);
        item.SetToggled(selected);
        if (!selected)
            item.SetTextColour(known ? textColour : textColour.withAlpha(static_cast<uint8_t>(0x66)));
        item.setEnabled(known || selected);
        item.GetBackground().SetColour(GetItemColour(inIndex, selected));
        break;
    }
    if (mData.mNotMatching != kShow && mShowOnlySelected && !item.IsToggled())
        item.setVisible(false);
    if (mData.mElementResize)
    {
        const std::string image = GetImagePathForName(name, false, true);
        if (!image.empty())
            item.SetImageAttribute("bg-image", image, false);
        else
        {
            // A reused item shows no picture of the name it had before.
            item.RemoveImageAttribute("bg-image");
            item.RemoveImageAttribute("bg-image-hover");
        }
    }
    RefreshItemTitle(inIndex, selected, known);
    DecorateItem(item, name, selected, known);
    item.repaint();
    mRefreshing = false;
    DeclarativeUI::IAccessibilityLayer* layer = GetAccessibilityLayer();
    if (!mArrowKeyNavigation && layer != nullptr && layer->IndexOfMember(&item) < 0 &&
        layer->InsertMember(&item, layer->IndexOfMember(this) + mAccessibilityInsertOffset))
        ++mAccessibilityInsertOffset;
}

juce::Colour SimpleFilledComponent::GetItemColour(size_t /*inIndex*/, bool inSelected) const
{
    return mData.mNotMatching == kObscure && inSelected ? mData.mItemActiveColour : mData.mItemBgColour;
}

void SimpleFilledComponent::SelectName(int inState, const std::string& inName, bool /*inAdditive*/, bool inNotify)
{
    if (inName.empty() || inName == GetPlaceholderText())
        return;
    if (mRecordChanges)
    {
        const auto found = std::find_if(mChangeLog.begin(), mChangeLog.end(),
                                        [&](const auto& inEntry) { return inEntry.first == inName; });
        if (found != mChangeLog.end())
            found->second = inState;
        else
            mChangeLog.emplace_back(inName, inState);
    }
    if (inNotify)
        EmitStringInt("AddOrRemoveNames", inName, inState);
    EmitString("SelectedNames", JoinNames(GetSelectedNames()));
}

void SimpleFilledComponent::SelectNames(const std::vector<std::string>& inNames, bool inAdditive, bool inNotify)
{
    for (const std::string& name : inNames)
        SelectName(1, name, inAdditive, inNotify);
}

void SimpleFilledComponent::SetSelectedNames(const std::vector<std::string>& inNames, bool inNotify)
{
    for (const auto& item : mItems)
    {
        item->SetToggled(std::find(inNames.begin(), inNames.end(), item->GetText()) != inNames.end());
        item->repaint();
    }
    if (inNotify)
        EmitString("SelectedNames", JoinNames(GetSelectedNames()));
}

void SimpleFilledComponent::ClearSelection(bool /*inRefilter*/)
{
    SetSelectedNames({}, false);
    for (size_t i = 0; i < mItemCount && i < mItems.size(); ++i)
        RefreshItem(i);
}

void SimpleFilledComponent::AddName(const std::string& inName)
{
    std::vector<std::string> names = GetAllNames();
    names.resize(mItemCount);
    for (const auto& item : mItems)
        if (item->GetText() == inName)
            item->SetToggled(true);
    if (!names.empty() && names.back() == GetPlaceholderText())
        return;
    if (names.size() >= 2 && std::find(names.begin(), names.end() - 1, inName) != names.end() - 1)
        names.back() = GetPlaceholderText();
    else
        names.push_back(GetPlaceholderText());
    SetNames(names, 0, true);
    EmitStringInt("AddOrRemoveNames", inName, 1);
}

void SimpleFilledComponent::onSmartComponentClicked(DeclarativeUI::SmartComponent* inComponent,
                                                    const juce::MouseEvent& inEvent)
{
    const size_t last = mItemCount == 0 ? 0 : mItemCount - 1;
    if (mData.mLastElement && mItemCount > 0 &&
        (last < mItems.size() ? inComponent == mItems[last].get() : inComponent == nullptr))
    {
        EmitVoid("LastAdditionalElementClicked");
        return;
    }
    const auto* button = dynamic_cast<const Button*>(inComponent);
    if (button == nullptr)
        return;
    const std::string text = button->GetText();
    const int state = button->IsToggled() ? 1 : 0;
    const bool additive = mModifierAwareClicks && mData.mMultipleSelectionUsingCommand && inEvent.mods.isCommandDown();
    SelectName(state, text, additive, true);
    EmitVoid("ElementClicked");
    EmitString("ElementClickedString", text);
}

void SimpleFilledComponent::HighlightItem(int inIndex)
{
    if (inIndex < 0 || static_cast<size_t>(inIndex) >= mItems.size())
        return;
    EditableButton& item = *mItems[static_cast<size_t>(inIndex)];
    item.SetHighlighted(true);
    if (item.isShowing())
        item.repaint();
    item.mouseEnter(HoverEvent(item));
    if (mHighlighted && mHighlightedIndex != inIndex && mHighlightedIndex >= 0 &&
        static_cast<size_t>(mHighlightedIndex) < mItems.size())
    {
        EditableButton& previous = *mItems[static_cast<size_t>(mHighlightedIndex)];
        previous.SetHighlighted(false);
        previous.repaint();
        previous.mouseExit(HoverEvent(previous));
    }
    mHighlightedIndex = inIndex;
    mHighlighted = true;
    ScrollToItem(inIndex);
}

void SimpleFilledComponent::ScrollToItem(int inIndex)
{
    if (mZoomableContainer == nullptr || inIndex < 0 || static_cast<size_t>(inIndex) >= mItems.size())
        return;
    const EditableButton& item = *mItems[static_cast<size_t>(inIndex)];
    // The container takes the content's coordinates.
    const juce::Component* content = mZoomableContainer->GetContent();
    const int top = content != nullptr ? content->getLocalPoint(&item, juce::Point<int>()).y : item.getY();
    mZoomableContainer->AutoScrollAt(0, top, item.getHeight(), 10000);
}

void SimpleFilledComponent::ClearHighlight()
{
    if (mHighlighted && mHighlightedIndex >= 0 && static_cast<size_t>(mHighlightedIndex) < mItems.size())
    {
        EditableButton& item = *mItems[static_cast<size_t>(mHighlightedIndex)];
        item.SetHighlighted(false);
        item.repaint();
        item.mouseExit(HoverEvent(item));
    }
    mHighlighted = false;
}

void SimpleFilledComponent::OnItemFocusGained(DeclarativeUI::SmartComponent* inComponent)
{
    for (size_t i = 0; i < mItems.size(); ++i)
        if (mItems[i].get() == inComponent)
            mKeyboardIndex = i;
}

void SimpleFilledComponent::OnItemFocusLost(DeclarativeUI::SmartComponent* inComponent)
{
    // Tab then leaves the tile in one step.
    if (mArrowKeyNavigation && inComponent != nullptr)
        inComponent->setWantsKeyboardFocus(false);
}

void SimpleFilledComponent::SetTextColourActive(const std::string& inHexadecimal)
{
    const juce::Colour colour = DeclarativeUI::ColourFromSlotText(inHexadecimal);
    mData.mTextColourActive = colour;
    mData.mTitleTextSelectedColour = colour;
    for (const auto& item : mItems)
    {
        // The toggle look puts its active text on a selected item: the item keeps its name.
        const std::string text = item->GetText();
        item->SetToggleAttributes(ItemToggleLook());
        item->SetText(text);
    }
    repaint();
}

// ---- Layout ----

float SimpleFilledComponent::Gap() const
{
    return std::max(1.0f, static_cast<float>(mData.mPadding) * mZoom);
}

void SimpleFilledComponent::Relayout()
{
    mLayingOut = true;
    if (mData.mAdaptToChildrenWidth)
    {
        mRowCount = 1;
        const int width = std::max(0, FlowLayout());
        const int height = std::max(0, static_cast<int>(static_cast<float>(mItemHeight) * mZoom));
        // The parent keeps its children's sizes (a flex container lays them out from them): it is told
        // first, or its next layout squeezes the grown rows back over whatever follows them.
        UpdateRelativePosition(getBounds().withSize(width, height));
        setSize(width, height);
    }
    else if (mElementsByRow < 1)
    {
        mRowCount = static_cast<size_t>(std::max(0, FlowLayout()));
    }
    else
    {
        const int c = mElementsByRow;
        const float width = static_cast<float>(getWidth());
        float gap = Gap();
        const int column = static_cast<int>((width - gap * static_cast<float>(c - 1)) / static_cast<float>(c));
        if (c != 1)
            gap = (width - static_cast<float>(c * column)) / static_cast<float>(c - 1);
        const bool paged = mFirstVisibleIndex != -1 && !mShowAll && mMaxRows >= 1;
        const size_t first = paged ? static_cast<size_t>(mFirstVisibleIndex) : 0;
        const size_t end = paged ? std::min(mItemCount, first + static_cast<size_t>(c * mMaxRows)) : mItemCount;
        const float itemHeight = static_cast<float>(mItemHeight) * mZoom;
        mRowSizes.clear();
        int placed = 0;
        int rows = 0;
        for (size_t index = first; index < end && index < mItems.size(); ++index)
        {
            EditableButton& item = *mItems[index];
            if (!paged && !item.isVisible())
                continue;
            const int col = placed % c;
            const int row = placed / c;
            if (paged && row >= mMaxRows)
                break;
            rows = row + 1;
            int w = column;
            if (mData.mDynamicWidth)
            {
                int measured = static_cast<int>(std::ceil(item.GetTextPart().GetScaledFont().getStringWidthFloat(
                                   ToJuceText(item.GetDisplayedText())))) +
                               10;
                if (GetRoundedCorners() != 0)
                    measured += static_cast<int>(GetRoundedCornersSize());
                if (index == end - 1 && mEditWidth != 0 && item.IsToggled())
                    measured = mEditWidth;
                w = std::min(measured, column);
            }
            item.setBounds(static_cast<int>(static_cast<float>(col) * (static_cast<float>(column) + gap)),
                           static_cast<int>(static_cast<float>(row) * itemHeight + static_cast<float>(row) * gap), w,
                           static_cast<int>(itemHeight));
            LayoutItem(index);
            mRowSizes.push_back(c);
            ++placed;
        }
        mRowSizes.push_back(c);
        if (paged)
            for (size_t index = 0; index < mItemCount && index < mItems.size(); ++index)
            {
                const bool shown = index >= first && index < end;
                mItems[index]->setVisible(shown);
                if (index < mTitles.size() && mTitles[index] != nullptr)
                    mTitles[index]->setVisible(shown);
            }
        mRowCount = static_cast<size_t>(rows);
    }
    if (!mData.mAdaptToChildrenWidth)
    {
        const int n = static_cast<int>(mRowCount);
        const int padding = mData.mPadding;
        int height = static_cast<int>(mZoom);
        if (n > 0)
        {
            const int extra = mData.mBottomPadding ? (n + 1) * 2 * padding + mItemHeight / 2 : (n + 1) * padding;
            height = static_cast<int>(static_cast<float>(n * (mItemHeight + 1) + extra) * mZoom);
        }
        UpdateRelativePosition(getBounds().withHeight(height));
        setSize(getWidth(), height);
    }
    EmitVoid("Reorganized");
    mLayingOut = false;
}

int SimpleFilledComponent::FlowLayout()
{
    const float gap = Gap();
    const float itemHeight = static_cast<float>(mItemHeight) * mZoom;
    mRowSizes.clear();
    int x = 0;
    int row = 0;
    int inRow = 0;
    bool placedAny = false;
    for (size_t index = 0; index < mItemCount && index < mItems.size(); ++index)
    {
        EditableButton& item = *mItems[index];
        item.setSize(item.getWidth(), static_cast<int>(itemHeight));
        if (item.GetDisplayedText().empty())
        {
            item.setVisible(false);
            continue;
        }
        if (!item.isVisible())
        {
            if (mData.mNotMatching == kHide)
                continue;
            item.setVisible(true);
        }
        int w = static_cast<int>(std::ceil(
                    item.GetTextPart().GetScaledFont().getStringWidthFloat(ToJuceText(item.GetDisplayedText())))) +
                10;
        if (item.GetRoundedCorners() != 0)
            w += static_cast<int>(static_cast<float>(mData.mItemRoundedCornersSize) * GetScale());
        if (item.GetText() == GetPlaceholderText())
            w = std::max(w, item.getWidth());
        w = std::max(w, 2 * item.getHeight());
        if (mData.mCross)
        {
            if (IsLastElementItem(index))
                item.RemoveDeleteButton();
            else
                w += static_cast<int>(mZoom * 30.0f);
        }
        if (row == 0)
            row = 1;
        if (placedAny && !mData.mAdaptToChildrenWidth &&
            static_cast<float>(x + w) + gap > static_cast<float>(getWidth()))
        {
            mRowSizes.push_back(inRow);
            inRow = 0;
            ++row;
            x = 0;
        }
        item.setBounds(x, static_cast<int>(static_cast<float>(row - 1) * (itemHeight + gap)), w,
                       static_cast<int>(itemHeight));
        // The label keeps clear of the cross at the right.
        if (mData.mCross && !IsLastElementItem(index))
            item.SetTextX(-mZoom * 24.0f);
        item.GetBorderPart().SetThickness(static_cast<float>(mData.mItemBorderThickness) * GetScale());
        LayoutItem(index);
        x += w + static_cast<int>(gap);
        ++inRow;
        placedAny = true;
    }
    mRowSizes.push_back(inRow);
    if (!placedAny)
        return 0;
    return mData.mAdaptToChildrenWidth ? x : row;
}

void SimpleFilledComponent::LayoutItem(size_t inIndex)
{
    if (inIndex >= mItems.size())
        return;
    EditableButton& item = *mItems[inIndex];
    if (mData.mElementResize && mElementBounds.size() == 4)
    {
        const auto scaled = [this](int inValue) { return static_cast<int>(static_cast<float>(inValue) * mZoom); };
        item.setBounds(item.getX() + scaled(mElementBounds[0]), item.getY() + scaled(mElementBounds[1]),
                       scaled(mElementBounds[2]), scaled(mElementBounds[3]));
        // A resized element is a round picture outlined as the tile is.
        item.SetRoundedCornersSize(200.0f * GetScale());
        item.GetBorderPart().SetThickness(GetBorderPart().GetStrokeThickness());
    }
    PlaceItemTitle(inIndex);
}

void SimpleFilledComponent::RefreshItemTitle(size_t inIndex, bool inSelected, bool inKnown)
{
    if (!mData.mDisplayTitleOutOfElement || mTitleBounds.size() != 4)
        return;
    if (mTitles.size() <= inIndex)
        mTitles.resize(inIndex + 1);
    EditableButton& item = *mItems[inIndex];
    const std::string name = getName().toStdString() + " title " + item.GetText();
    auto& title = mTitles[inIndex];
    if (title == nullptr)
    {
        if (mData.mIsTitleButton)
        {
            auto button = std::make_unique<Button>(name, true);
            button->SetToggleAttributes(ItemToggleLook());
            title = std::move(button);
        }
        else
        {
            title = std::make_unique<DeclarativeUI::SmartComponent>(name);
            title->setInterceptsMouseClicks(false, false);
        }
        juce::Font font = item.GetTextPart().GetScaledFont();
        font.setHeight(font.getHeight() * mData.mTitleFontSizeRatio);
        title->SetFont(font, false);
        title->GetTextPart().SetJustification(mData.mTitleJustification);
        addChildComponent(*title);
    }
    title->setName(ToJuceText(name));
    if (auto* button = dynamic_cast<Button*>(title.get()))
        button->SetToggled(inSelected);
    title->SetText(item.GetText());
    title->SetTextColour(inSelected ? mData.mTextColourActive : ADrawable::GetTextColour());
    title->setEnabled(item.isEnabled());
    title->setVisible(inKnown && item.isVisible());
    PlaceItemTitle(inIndex);
}

void SimpleFilledComponent::PlaceItemTitle(size_t inIndex)
{
    if (inIndex >= mTitles.size() || mTitles[inIndex] == nullptr || mTitleBounds.size() != 4)
        return;
    const EditableButton& item = *mItems[inIndex];
    DeclarativeUI::SmartComponent& title = *mTitles[inIndex];
    const auto scaled = [this](int inValue) { return static_cast<int>(static_cast<float>(inValue) * mZoom); };
    const int width = mData.mIsTitleButton
                          ? static_cast<int>(std::ceil(
                                title.GetTextPart().GetScaledFont().getStringWidthFloat(ToJuceText(item.GetText())))) +
                                20
                          : scaled(mTitleBounds[2]);
    title.setBounds(scaled(mTitleBounds[0]) + item.getX(), scaled(mTitleBounds[1]) + item.getY(), width,
                    scaled(mTitleBounds[3]));
}

void SimpleFilledComponent::EmitPagingState()
{
    EmitInt("DisablePrevious", mFirstVisibleIndex == 0 ? 1 : 0);
    EmitInt("DisableNext", mFirstVisibleIndex == static_cast<int>(mItemCount) - mElementsByRow ? 1 : 0);
}

void SimpleFilledComponent::ScrollPrevious()
{
    if (mFirstVisibleIndex == -1 || mShowAll)
        return;
    mFirstVisibleIndex = std::max(0, mFirstVisibleIndex - mElementsByRow + 1);
    EmitPagingState();
    Relayout();
}

void SimpleFilledComponent::ScrollNext()
{
    if (mFirstVisibleIndex == -1 || mShowAll)
        return;
    mFirstVisibleIndex =
        std::min(mFirstVisibleIndex + mElementsByRow - 1, std::max(0, static_cast<int>(mItemCount) - mElementsByRow));
    EmitPagingState();
    Relayout();
}

void SimpleFilledComponent::ShowAll(int inValue)
{
    if (mMaxRows == 0)
        return;
    const bool showAll = inValue == 1;
    if (showAll == mShowAll)
        return;
    mShowAll = showAll;
    if (showAll)
        for (size_t index = 0; index < mItemCount && index < mItems.size(); ++index)
            mItems[index]->setVisible(true);
    Relayout();
}

void SimpleFilledComponent::LayoutChildren()
{
    SmartComponent::LayoutChildren();
    if (!mBuilt || mLayingOut)
        return;
    mZoom = GetScale();
    // The tiles were made at the scale of their first listing: a new editor size gives them the
    // text size of this one, as it gives them their height.
    for (const auto& item : mItems)
    {
        item->setSize(item->getWidth(), static_cast<int>(static_cast<float>(mItemHeight) * mZoom));
        ApplyItemFont(*item);
    }
    Relayout();
    if (mData.mSeparator && mElementsByRow != 0)
    {
        std::vector<EditableButton*> visible;
        for (size_t i = 0; i < mItemCount && i < mItems.size(); ++i)
            if (mItems[i]->isVisible())
                visible.push_back(mItems[i].get());
        const int thickness = std::max(1, static_cast<int>(mZoom * 2.0f));
        const float offset =
            mData.mElementResize && mElementBounds.size() == 4 ? static_cast<float>(mElementBounds[1]) * mZoom : 0.0f;
        for (size_t r = 0; r < mSeparators.size(); ++r)
        {
            const size_t next = (r + 1) * static_cast<size_t>(mElementsByRow);
            const bool shown = next < visible.size();
            mSeparators[r]->setVisible(shown);
            if (shown)
                mSeparators[r]->setBounds(0, visible[next]->getY() - static_cast<int>(offset) - thickness, getWidth(),
                                          thickness);
        }
    }
}

std::string SimpleFilledComponent::GetImagePathForName(const std::string& inName, bool inHover, bool inUseDefault)
{
    const std::string key = inName + (inHover ? "_hover" : "");
    if (const auto found = mImageCache.find(key); found != mImageCache.end())
        return found->second;
    // Names come from imported presets: only a single path component may name an image file.
    if (mData.mImagePath.empty() || !IsOneComponent(inName))
        return {};
    const std::string folder = mData.mImagePath + (inHover ? std::string("hover") + "/" : std::string());
    auto& images = CSingleton<VelmoraImageManager>::GetInstance();
    std::string path;
    if (!images.ResolveImageFile(folder + inName + "." + mData.mImageType, path, false, false) &&
        !(inUseDefault && images.ResolveImageFile(folder + "default." + mData.mImageType, path, false, false)))
        return {};
    if (!path.empty())
        mImageCache[key] = path;
    return path;
}

// ---- Keyboard ----

void SimpleFilledComponent::MoveKeyboardFocus(bool inForward)
{
    const size_t limit = std::min(mItemCount, mItems.size());
    size_t index = mKeyboardIndex;
    while (true)
    {
        if (inForward ? index + 1 >= limit : index == 0)
            return;
        index = inForward ? index + 1 : index - 1;
        const EditableButton& item = *mItems[index];
        if (item.isVisible() && item.isEnabled())
            break;
    }
    const size_t previous = mKeyboardIndex;
    mKeyboardIndex = index;
    mItems[index]->setWantsKeyboardFocus(true);
    if (!mItems[index]->isShowing())
        return;
    mItems[index]->grabKeyboardFocus();
    if (!mItems[index]->hasKeyboardFocus(false))
    {
        mKeyboardIndex = previous;
        mItems[previous]->grabKeyboardFocus();
    }
}

void SimpleFilledComponent::FocusFirstOrLastItem(bool inFirst)
{
    const size_t limit = std::min(mItemCount, mItems.size());
    for (size_t step = 0; step < limit; ++step)
    {
        const size_t index = inFirst ? step : limit - 1 - step;
        EditableButton& item = *mItems[index];
        if (!item.isVisible())
            continue;
        mKeyboardIndex = index;
        item.setWantsKeyboardFocus(true);
        if (item.isShowing())
            item.grabKeyboardFocus();
        return;
    }
}

bool SimpleFilledComponent::keyPressed(const juce::KeyPress& inKey)
{
    if (!mArrowKeyNavigation)
        return SmartComponent::keyPressed(inKey);
    const int code = inKey.getKeyCode();
    if (code == juce::KeyPress::tabKey)
    {
        if (hasKeyboardFocus(false))
            return SmartComponent::keyPressed(inKey);
        if (isShowing())
            grabKeyboardFocus();
        mKeyboardIndex = 0;
        return mTabConsumed;
    }
    if (inKey.getModifiers().isAnyModifierKeyDown())
        return SmartComponent::keyPressed(inKey);
    const bool backwards = code == juce::KeyPress::upKey || code == juce::KeyPress::leftKey;
    const bool forwards = code == juce::KeyPress::downKey || code == juce::KeyPress::rightKey;
    if (backwards || forwards)
    {
        if (hasKeyboardFocus(false))
            FocusFirstOrLastItem(forwards);
        else
            MoveKeyboardFocus(forwards);
        return true;
    }
    if (code == juce::KeyPress::homeKey || code == juce::KeyPress::endKey)
    {
        mKeyboardIndex = code == juce::KeyPress::homeKey || mItemCount == 0 ? 0 : mItemCount - 1;
        if (mKeyboardIndex < mItems.size())
        {
            mItems[mKeyboardIndex]->setWantsKeyboardFocus(true);
            if (mItems[mKeyboardIndex]->isShowing())
                mItems[mKeyboardIndex]->grabKeyboardFocus();
        }
        return true;
    }
    return SmartComponent::keyPressed(inKey);
}

std::unique_ptr<juce::AccessibilityHandler> SimpleFilledComponent::createAccessibilityHandler()
{
    if (mArrowKeyNavigation)
        return std::make_unique<SimpleFilledComponentDefaultAH>(*this);
    return std::make_unique<SimpleFilledComponentIgnoredAH>(*this);
}

} // namespace Velmora::JuceVelmoraLib
