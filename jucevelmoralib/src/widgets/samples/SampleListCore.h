#pragma once

// What the sample browsers' lists and their rows share in both generations: the row style read
// from the list's own look, a row with a hidden remove button and a glyph logo that reports the
// pointer over it and its children as one, and a list of owned rows that fills itself, grows to the
// height of its rows inside a zoomable container, takes the keyboard focus and asks for a
// confirmation in the editor's "MessagePopup" before an entry is removed. Message thread only.

#include "jucevelmoralib/src/declarative/ComponentVariants.h"
#include "jucevelmoralib/src/declarative/SmartComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Velmora::DeclarativeUI {
class SShared;
}

namespace Velmora::JuceVelmoraLib {

class Button;
class IMessagePopup;
class ZoomableComponent;

// The glyphs of the rows ("Velmora.ttf").
namespace SampleGlyphs {
inline constexpr juce::juce_wchar kRemove = 0xEA0A;
inline constexpr juce::juce_wchar kFactoryLogo = 0xE900;
inline constexpr juce::juce_wchar kUserFolderLogo = 0xEA82;
inline constexpr juce::juce_wchar kSample = 0xEA16;
inline constexpr juce::juce_wchar kFolder = 0xE9F2;
inline constexpr juce::juce_wchar kCollapsed = 0xEA48;
inline constexpr juce::juce_wchar kExpanded = 0xEA46;
std::string Text(juce::juce_wchar inGlyph);
} // namespace SampleGlyphs

// The look every row of a list takes.
struct ListStyle
{
    juce::Font mFont;
    juce::Colour mTextColour{0xFFFFFFFFu};
    juce::Colour mSelectedTextColour{0xFFFFFFFFu};
    int32_t mJustification = 1;
    int mTextInset = 0;
    // None: rows do not react to the pointer.
    std::optional<juce::Colour> mHoverFillColour;
    float mStrokeThickness = 0.0f;
    juce::Colour mBorderColour{0x00FFFFFFu};
    juce::Colour mSelectedBorderColour{0x00FFFFFFu};
    float mCornerSize = 0.0f;
    bool mShowExtension = true;
    // The look-and-feel's glyph font, resolved once per list.
    juce::Font mGlyphFont{15.0f};
};

// One row: named after the full path it stands for, showing its file name.
class SampleItemBase : public DeclarativeUI::SmartComponent,
                       public DeclarativeUI::ISmartComponentListener,
                       public MouseEnterGroup
{
public:
    // A remove button is made unless the entry is a factory one (outside the sound-designer mode)
    // or inWithRemoveButton is false.
    SampleItemBase(const std::string& inName, bool inFactory, const ListStyle& inStyle, bool inWithRemoveButton);
    ~SampleItemBase() override;

    bool IsFactory() const noexcept { return mFactory; }
    Button* GetRemoveButton() const noexcept { return mRemoveButton.get(); }
    DeclarativeUI::SmartComponent* GetLogo() const noexcept { return mLogo.get(); }
    // The file name as shown: without extension (a second one removed too) when asked.
    static std::string ShownName(const std::string& inPath, bool inShowExtension);

    // The text colour of the text, the glyphs and the remove button (normal state at alpha 0xB2).
    void SetTextColours(juce::Colour inColour);
    void SetBorderColour(juce::Colour inColour);
    // Hover fill, stroke and corners of the style.
    void ApplyFrameStyle(const ListStyle& inStyle);
    // The remove button's state colours: normal at alpha 0x1A, the others the colour.
    void ApplyRemoveButtonColour(juce::Colour inColour);
    // The remove button's normal state, and its hovered and on states.
    void SetRemoveButtonColours(juce::Colour inNormal, juce::Colour inOthers);
    int RemoveButtonWidth() const;

    // A click on the remove button asks for the row's removal.
    void OnChildClicked(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent);
    void OnChildDeleted(DeclarativeUI::SmartComponent* inComponent);
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent) override
    {
        OnChildClicked(inComponent, inEvent);
    }
    void onSmartComponentDeleted(DeclarativeUI::SmartComponent* inComponent) override { OnChildDeleted(inComponent); }
    void OnMouseEnterGroup(const juce::MouseEvent& inEvent) override;
    void OnMouseExitGroup(const juce::MouseEvent& inEvent) override;
    void LayoutChildren() override;
    void focusLost(FocusChangeType inCause) override;

protected:
    // The remove button was clicked.
    virtual void RequestRemoval() = 0;
    virtual bool TakesFocusOnEnter() const { return true; }
    // A glyph part named after the row, visible, letting clicks through when asked.
    std::unique_ptr<DeclarativeUI::SmartComponent> MakeGlyph(const std::string& inSuffix, const std::string& inText,
                                                             bool inClickThrough);
    // A glyph part's bounds and glyph height (updated only when it changed).
    static void PlaceGlyph(DeclarativeUI::SmartComponent* ioPart, juce::Rectangle<int> inBounds, float inRatio);

    std::unique_ptr<Button> mRemoveButton;
    std::unique_ptr<DeclarativeUI::SmartComponent> mLogo;

private:
    juce::Font mGlyphFont;
    bool mFactory;
    bool mSavedFocusWish = false;
};

// The part of a list the two generations share.
class SampleListCore : public DeclarativeUI::SmartComponent, public DeclarativeUI::ISmartComponentListener
{
public:
    explicit SampleListCore(const std::string& inName);
    ~SampleListCore() override;

    // The popup and the zoomable parent; throws without them.
    void InitAfterAllGUILoaded(DeclarativeUI::SShared& ioShared) override;
    void focusGained(FocusChangeType inCause) override;
    void focusLost(FocusChangeType inCause) override;

    // Takes the keyboard focus unless it has it, keeping its own wish to give back later.
    void TakeFocus();
    // Places the rows and takes the height they need, keeping position and width.
    void ResizeToRows();
    void RemoveAllItems();

    const std::string& GetCurrentFolder() const noexcept { return mCurrentFolder; }
    void SetCurrentFolder(std::string inFolder) { mCurrentFolder = std::move(inFolder); }
    size_t GetItemCount() const noexcept { return mItems.size(); }
    SampleItemBase* GetItemBase(size_t inIndex) const
    {
        return inIndex < mItems.size() ? mItems[inIndex].get() : nullptr;
    }
    const std::string& GetSampleType() const noexcept { return mSampleType; }
    void SetSampleType(std::string inType) { mSampleType = std::move(inType); }
    bool IsLayoutInProgress() const noexcept { return mLayoutInProgress; }
    ZoomableComponent* GetZoomableParent() const noexcept { return mZoomableParent; }
    IMessagePopup* GetMessagePopup() const noexcept { return mMessagePopup; }
    void SetMessagePopup(IMessagePopup* inPopup) noexcept { mMessagePopup = inPopup; }

    // Places the rows; the height the list needs.
    virtual int LayoutItems() = 0;
    virtual void DeleteItem(const std::string& inPath) = 0;
    virtual std::string GetDeleteMessage(const std::string& inPath) const = 0;
    // Before a row goes away.
    virtual void OnItemRemoving(SampleItemBase* /*inItem*/) {}

protected:
    // The editor's shared "MessagePopup": the first generation takes it as the required-component
    // look-up does (its "not found" and "has wrong type" errors).
    virtual IMessagePopup& FindMessagePopup(DeclarativeUI::SShared& ioShared);
    // The current folder's sample files. A folder that cannot be listed throws its
    // std::filesystem::filesystem_error before any row is added: the owner that asked for the folder
    // logs it (SampleFolders::ListOrLog).
    std::vector<std::string> ListCurrentFolder(const std::vector<std::string>& inExtensions) const;
    // The "Delete" popup with "Ok" (DeleteItem) and "Cancel"; the list itself removes nothing.
    void ConfirmRemoval(const std::string& inPath);
    // Asks the zoomable parent to bring the row into view.
    void ScrollTo(const juce::Component& inItem);
    // The style from the list's own look: everything, or (at each layout) font, inset, stroke and
    // corner only.
    void ReadStyle(ListStyle& ioStyle, bool inEverything);
    // Appends (or inserts at inPosition) a row, visible, a child, listened to.
    void InsertItem(std::unique_ptr<SampleItemBase> inItem, size_t inPosition);
    void EraseItem(size_t inIndex);
    int FindItem(const std::string& inName) const;
    // The last row of that name, -1 when none.
    int64_t FindLastItem(const std::string& inName) const;
    // The sample lists' keys: Return, up and down (inStep with "down"), left; each consumed, false
    // for another key.
    static bool HandleSampleListKey(const juce::KeyPress& inKey, const std::function<void()>& inReturn,
                                    const std::function<void(bool)>& inStep, const std::function<void()>& inLeft);
    // A line of the stroke thickness on top of every row and one below the last, in the colours
    // given by row (the one below the last: index = count).
    void PaintSeparators(juce::Graphics& ioGraphics, float inThickness,
                         const std::function<juce::Colour(size_t)>& inColour) const;

    std::vector<std::unique_ptr<SampleItemBase>> mItems;
    std::string mCurrentFolder;
    std::string mSampleType = "sample";
    bool mLayoutInProgress = false;

private:
    bool mSavedFocusWish = false;
    ZoomableComponent* mZoomableParent = nullptr;
    IMessagePopup* mMessagePopup = nullptr;
};

// The message of an entry's deletion texts: the file name without extension.
std::string StemOf(const std::string& inPath);

// The question before a sample's deletion; the generations differ only in what stands before its
// question mark (" " or nothing).
std::string SampleDeleteQuestion(const std::string& inType, const std::string& inPath, const char* inBeforeMark);

} // namespace Velmora::JuceVelmoraLib
