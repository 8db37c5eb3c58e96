#include "jucevelmoralib/src/widgets/samples/SampleListCore.h"

#include "jucevelmoralib/src/declarative/ALookAndFeel.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/widgets/ZoomableComponent.h"
#include "jucevelmoralib/src/widgets/buttons/Button.h"
#include "jucevelmoralib/src/widgets/dialogs/MessagePopup.h"
#include "jucevelmoralib/src/widgets/samples/SampleFolders.h"

#include "basictools/CException.h"
#include "basictools/CLog.h"
#include "basictools/PathRules.h"
#include "basictools/stlutils/utils.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>

namespace Velmora::JuceVelmoraLib {

using DeclarativeUI::SmartComponent;

std::string SampleGlyphs::Text(juce::juce_wchar inGlyph)
{
    return juce::String::charToString(inGlyph).toStdString();
}

std::string StemOf(const std::string& inPath)
{
    return PathRules::Stem(inPath);
}

std::string SampleDeleteQuestion(const std::string& inType, const std::string& inPath, const char* inBeforeMark)
{
    return "Are you sure you want to delete " + inType + " " + StemOf(inPath) + inBeforeMark +
           "? This will affect all presets using this " + inType + ".\nIf this " + inType +
           " was used in the current preset, it will be removed as well.";
}

// ---- row ----

SampleItemBase::SampleItemBase(const std::string& inName, bool inFactory, const ListStyle& inStyle,
                               bool inWithRemoveButton)
    : SmartComponent(inName),
      ISmartComponentListener(inName),
      MouseEnterGroup(static_cast<juce::Component&>(*this)),
      mGlyphFont(inStyle.mGlyphFont),
      mFactory(inFactory)
{
    if (!GetTextPart().IsEllipsized())
        SetEllipsized(true);
    // The row drops one extension; the selection's name comparison drops two (see ShownName).
    SmartComponent::SetText(inStyle.mShowExtension ? PathRules::Filename(inName) : PathRules::Stem(inName));
    if (inWithRemoveButton && (!inFactory || SampleFolders::IsSoundDesignMode()))
    {
        mRemoveButton = std::make_unique<Button>(inName + "_Remove", false);
        mRemoveButton->SetText(SampleGlyphs::Text(SampleGlyphs::kRemove));
        mRemoveButton->GetTextPart().SetFont(mGlyphFont);
        mRemoveButton->AddListener(this);
        addChildComponent(mRemoveButton.get());
    }
}

SampleItemBase::~SampleItemBase()
{
    if (mRemoveButton != nullptr)
    {
        mRemoveButton->RemoveListener(this);
        removeChildComponent(mRemoveButton.get());
    }
    if (mLogo != nullptr)
        removeChildComponent(mLogo.get());
}

std::string SampleItemBase::ShownName(const std::string& inPath, bool inShowExtension)
{
    if (inShowExtension)
        return PathRules::Filename(inPath);
    return PathRules::Stem(PathRules::Stem(inPath));
}

std::unique_ptr<SmartComponent> SampleItemBase::MakeGlyph(const std::string& inSuffix, const std::string& inText,
                                                          bool inClickThrough)
{
    auto part = std::make_unique<SmartComponent>(getName().toStdString() + inSuffix);
    part->SetText(inText);
    part->GetTextPart().SetFont(mGlyphFont);
    if (inClickThrough)
        part->setInterceptsMouseClicks(false, false);
    addAndMakeVisible(part.get());
    return part;
}

void SampleItemBase::PlaceGlyph(SmartComponent* ioPart, juce::Rectangle<int> inBounds, float inRatio)
{
    if (ioPart == nullptr)
        return;
    ioPart->setBounds(inBounds);
    const float height = static_cast<float>(inBounds.getHeight()) * inRatio;
    if (ioPart->GetFontSize() != height)
        ioPart->SetFontSize(height);
}

void SampleItemBase::SetTextColours(juce::Colour inColour)
{
    if (GetTextColour() != inColour)
        SetTextColour(inColour);
    if (mLogo != nullptr)
        mLogo->SetTextColour(inColour);
    SetRemoveButtonColours(inColour.withAlpha(static_cast<uint8_t>(0xB2)), inColour);
}

void SampleItemBase::SetRemoveButtonColours(juce::Colour inNormal, juce::Colour inOthers)
{
    if (mRemoveButton == nullptr)
        return;
    // The hover look is the button's own: it lights up under the pointer without a new layout.
    mRemoveButton->SetHoverTextColour(inOthers);
    mRemoveButton->SetStateTextColour(true, inOthers);
    mRemoveButton->SetStateTextColour(false, inNormal);
}

void SampleItemBase::SetBorderColour(juce::Colour inColour)
{
    if (GetBorderPart().GetColour() != inColour)
        GetBorderPart().SetColour(inColour);
}

void SampleItemBase::ApplyFrameStyle(const ListStyle& inStyle)
{
    auto& hover = GetHoverDrawable().GetBackground();
    if (!inStyle.mHoverFillColour)
    {
        if (hover.HasOwnColour())
            hover.ClearColour();
        if (RepaintsOnMouseActivity())
            SetRepaintsOnMouseActivity(false);
    }
    else
    {
        if (!hover.HasOwnColour() || hover.GetColour() != *inStyle.mHoverFillColour)
            hover.SetColour(*inStyle.mHoverFillColour);
        if (!RepaintsOnMouseActivity())
            SetRepaintsOnMouseActivity(true);
    }
    if (inStyle.mStrokeThickness > 0.0f)
    {
        if (GetBorderPart().GetThickness() != inStyle.mStrokeThickness)
            GetBorderPart().SetThickness(inStyle.mStrokeThickness);
        if (!HasBorder())
            SetBorder(true);
    }
    if (inStyle.mCornerSize > 0.0f)
    {
        if (GetRoundedCorners() != kAllSides)
            SetRoundedCorners(kAllSides);
        if (GetRoundedCornersSize() != inStyle.mCornerSize)
            SetRoundedCornersSize(inStyle.mCornerSize);
    }
}

void SampleItemBase::ApplyRemoveButtonColour(juce::Colour inColour)
{
    SetRemoveButtonColours(inColour.withAlpha(static_cast<uint8_t>(0x1A)), inColour);
}

int SampleItemBase::RemoveButtonWidth() const
{
    return mRemoveButton != nullptr ? mRemoveButton->getWidth() : 0;
}

void SampleItemBase::OnChildClicked(SmartComponent* inComponent, const juce::MouseEvent&)
{
    if (inComponent != nullptr && inComponent == mRemoveButton.get())
        RequestRemoval();
}

void SampleItemBase::OnChildDeleted(SmartComponent* inComponent)
{
    // Only this row deletes its button; a deletion elsewhere must not leave a dangling owner.
    if (inComponent != nullptr && inComponent == mRemoveButton.get())
        (void)mRemoveButton.release();
}

void SampleItemBase::OnMouseEnterGroup(const juce::MouseEvent&)
{
    if (mRemoveButton != nullptr)
        mRemoveButton->setVisible(true);
    SimulateHover(true);
    repaint();
    if (TakesFocusOnEnter() && !hasKeyboardFocus(false))
    {
        mSavedFocusWish = getWantsKeyboardFocus() && isEnabled();
        setWantsKeyboardFocus(true);
        if (isShowing())
            grabKeyboardFocus();
    }
}

void SampleItemBase::OnMouseExitGroup(const juce::MouseEvent&)
{
    if (mRemoveButton != nullptr)
        mRemoveButton->setVisible(false);
    SimulateHover(false);
    repaint();
}

void SampleItemBase::focusLost(FocusChangeType inCause)
{
    SmartComponent::focusLost(inCause);
    setWantsKeyboardFocus(mSavedFocusWish);
}

void SampleItemBase::LayoutChildren()
{
    SmartComponent::LayoutChildren();
    const int h = getHeight();
    const int w = getWidth();
    PlaceGlyph(mRemoveButton.get(), {w - h, 0, h, h}, 0.6f);
    PlaceGlyph(mLogo.get(), {0, 0, h, h}, 0.6f);
}

// ---- list ----

SampleListCore::SampleListCore(const std::string& inName) : SmartComponent(inName), ISmartComponentListener(inName) {}

SampleListCore::~SampleListCore()
{
    for (auto& item : mItems)
    {
        item->RemoveListener(this);
        removeChildComponent(item.get());
    }
    mItems.clear();
}

void SampleListCore::InitAfterAllGUILoaded(DeclarativeUI::SShared& ioShared)
{
    SmartComponent::InitAfterAllGUILoaded(ioShared);
    mMessagePopup = &FindMessagePopup(ioShared);
    juce::Component* parent = getParentComponent();
    while (parent != nullptr && dynamic_cast<SmartComponent*>(parent) == nullptr)
        parent = parent->getParentComponent();
    mZoomableParent = dynamic_cast<ZoomableComponent*>(parent);
    if (mZoomableParent == nullptr)
        throw std::runtime_error("Parent of SampleBrowserList \"" + getName().toStdString() +
                                 "\" should be a zoomablecomponent");
}

IMessagePopup& SampleListCore::FindMessagePopup(DeclarativeUI::SShared& ioShared)
{
    return DeclarativeUI::GetRequiredComponentAs<IMessagePopup>(ioShared, "MessagePopup");
}

void SampleListCore::TakeFocus()
{
    if (hasKeyboardFocus(false))
        return;
    mSavedFocusWish = getWantsKeyboardFocus() && isEnabled();
    setWantsKeyboardFocus(true);
    if (isShowing())
        grabKeyboardFocus();
}

void SampleListCore::focusGained(FocusChangeType inCause)
{
    SmartComponent::focusGained(inCause);
}

void SampleListCore::focusLost(FocusChangeType inCause)
{
    SmartComponent::focusLost(inCause);
    setWantsKeyboardFocus(mSavedFocusWish);
}

void SampleListCore::ResizeToRows()
{
    mLayoutInProgress = true;
    const int height = LayoutItems();
    setBounds(getX(), getY(), getWidth(), height);
    mLayoutInProgress = false;
}

void SampleListCore::RemoveAllItems()
{
    for (size_t i = mItems.size(); i-- > 0;)
        EraseItem(i);
}

void SampleListCore::InsertItem(std::unique_ptr<SampleItemBase> inItem, size_t inPosition)
{
    SampleItemBase& item = *inItem;
    mItems.insert(mItems.begin() + static_cast<std::ptrdiff_t>(std::min(inPosition, mItems.size())), std::move(inItem));
    item.setVisible(true);
    addAndMakeVisible(item);
    item.AddListener(this);
}

void SampleListCore::EraseItem(size_t inIndex)
{
    if (inIndex >= mItems.size())
        return;
    OnItemRemoving(mItems[inIndex].get());
    mItems[inIndex]->RemoveListener(this);
    removeChildComponent(mItems[inIndex].get());
    mItems.erase(mItems.begin() + static_cast<std::ptrdiff_t>(inIndex));
}

int SampleListCore::FindItem(const std::string& inName) const
{
    for (size_t i = 0; i < mItems.size(); ++i)
        if (mItems[i]->getName().toStdString() == inName)
            return static_cast<int>(i);
    return -1;
}

bool SampleListCore::HandleSampleListKey(const juce::KeyPress& inKey, const std::function<void()>& inReturn,
                                         const std::function<void(bool)>& inStep, const std::function<void()>& inLeft)
{
    const int code = inKey.getKeyCode();
    if (code == juce::KeyPress::returnKey)
        inReturn();
    else if (code == juce::KeyPress::upKey || code == juce::KeyPress::downKey)
        inStep(code == juce::KeyPress::downKey);
    else if (code == juce::KeyPress::leftKey)
        inLeft();
    else
        return false;
    return true;
}

int64_t SampleListCore::FindLastItem(const std::string& inName) const
{
    int64_t found = -1;
    for (size_t i = 0; i < mItems.size(); ++i)
        if (mItems[i]->getName().toStdString() == inName)
            found = static_cast<int64_t>(i);
    return found;
}

void SampleListCore::PaintSeparators(juce::Graphics& ioGraphics, float inThickness,
                                     const std::function<juce::Colour(size_t)>& inColour) const
{
    if (mItems.empty())
        return;
    const int thickness = static_cast<int>(inThickness);
    for (size_t i = 0; i < mItems.size(); ++i)
    {
        const auto& item = *mItems[i];
        ioGraphics.setColour(inColour(i));
        ioGraphics.fillRect(item.getX(), item.getY(), item.getWidth(), thickness);
    }
    const auto& last = *mItems.back();
    ioGraphics.setColour(inColour(mItems.size()));
    ioGraphics.fillRect(last.getX(), last.getBottom(), last.getWidth(), thickness);
}

void SampleListCore::ConfirmRemoval(const std::string& inPath)
{
    if (mMessagePopup == nullptr)
        return;
    mMessagePopup->SetPopupType(IMessagePopup::kDeleteKind);
    const std::string text = GetDeleteMessage(inPath);
    if (mMessagePopup->mMessage != nullptr)
        mMessagePopup->mMessage->setVisible(!text.empty());
    mMessagePopup->SetMessage(text);
    juce::Component::SafePointer<juce::Component> self(this);
    mMessagePopup->SetButton(
        0, "Ok",
        [self, this, inPath]
        {
            if (self != nullptr)
                DeleteItem(inPath);
            return true;
        },
        true, true);
    mMessagePopup->SetButton(
        1, "Cancel", [] { return true; }, true, true);
    mMessagePopup->GetComponent()->Show();
}

void SampleListCore::ScrollTo(const juce::Component& inItem)
{
    if (mZoomableParent == nullptr)
        return;
    const int half = inItem.getHeight() / 2;
    const juce::Point<int> point =
        mZoomableParent->getLocalPoint(this, juce::Point<int>(inItem.getX(), inItem.getY() + half));
    mZoomableParent->AutoScrollAt(point.x, point.y, half, getHeight());
}

void SampleListCore::ReadStyle(ListStyle& ioStyle, bool inEverything)
{
    const float scale = GetScale();
    const auto& text = GetTextPart();
    ioStyle.mFont = text.GetFont();
    ioStyle.mTextInset = static_cast<int>(GetTextX());
    ioStyle.mStrokeThickness = HasBorder() ? GetBorderPart().GetStrokeThickness() : 0.0f;
    ioStyle.mCornerSize = GetRoundedCornersSize();
    juce::ignoreUnused(scale);
    if (!inEverything)
        return;
    if (auto* lookAndFeel = dynamic_cast<BaseLookAndFeel*>(&getLookAndFeel()))
        ioStyle.mGlyphFont = lookAndFeel->GetGlyphFont();
    ioStyle.mJustification = text.GetJustification();
    ioStyle.mTextColour = GetTextColour();
    const auto& hover = GetHoverDrawable().GetBackground();
    ioStyle.mHoverFillColour =
        hover.HasOwnColour() ? std::optional<juce::Colour>(hover.GetColour()) : std::optional<juce::Colour>();
    ioStyle.mBorderColour = GetBorderPart().GetColour();
}

std::vector<std::string> SampleListCore::ListCurrentFolder(const std::vector<std::string>& inExtensions) const
{
    std::error_code error;
    auto files = SampleFolders::ListSampleFiles(mCurrentFolder, inExtensions, error);
    if (error)
        throw std::filesystem::filesystem_error("cannot list folder", mCurrentFolder, error);
    return files;
}

} // namespace Velmora::JuceVelmoraLib
