#pragma once

// The closed face of a choice widget: one line of text (the chosen item) and an optional drop-down
// glyph drawn with a font at its right or left edge. It owns no item list and no parameter.

#include "jucevelmoralib/src/declarative/AttributeReader.h"
#include "jucevelmoralib/src/declarative/SmartComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <optional>
#include <string>

namespace Velmora::JuceVelmoraLib {

class ComboboxView : public DeclarativeUI::SmartComponent
{
public:
    // The colour the library uses for a colour attribute that was not given.
    static constexpr uint32_t kNoColour = 0x00FFFFFFu;
    // U+E908 of the skin's icon font.
    static constexpr const char* kDefaultDropDownIcon = "\xee\xa4\x88";

    explicit ComboboxView(const std::string& inName);

    // The view's attributes (node, then its predefined style); throws for the incompatible pair
    // "responsive-drop-down" / "dropdown-icon-offset-x".
    void SetAttributes(const XmlNode& inNode, DeclarativeUI::SShared& ioShared);
    // Shows an item text, cut in place to "nb-char-max" bytes; "TextChanged" carries the cut text
    // whether or not it is shown.
    void TruncateText(std::string& ioText);
    // Keeps the text rectangle clear of the glyph.
    void UpdateTextArea();

    void PaintBackground(juce::Graphics& ioGraphics) override;
    virtual void PaintOverlay(juce::Graphics& ioGraphics) = 0;
    void LayoutChildren() override;
    // Takes the configured text rectangle as the base of the glyph room.
    void InitAfterBuild() override;
    void mouseEnter(const juce::MouseEvent& inEvent) override;
    void mouseExit(const juce::MouseEvent& inEvent) override;
    void SetWidgetAttributes(const XmlNode* inNode, const XmlNode* inStyle, DeclarativeUI::SShared& ioShared) override;

    // The glyph's box (x, y, width, height) as painted, in pixels; empty without the glyph.
    juce::Rectangle<int> GetDropDownBox() const;
    juce::Colour GetDropDownGlyphColour() const;

    const std::string& GetDefaultText() const noexcept { return mDefaultText; }
    int32_t GetNbCharMax() const noexcept { return mNbCharMax; }
    bool IsDropDownDisplayed() const noexcept { return mDisplayDropDown; }
    juce::Colour GetDropDownColour() const noexcept { return mDropDownColour; }
    juce::Colour GetDropDownHoverColour() const noexcept { return mDropDownHoverColour; }
    void SetDropDownColour(juce::Colour inColour) noexcept { mDropDownColour = inColour; }
    void SetDropDownHoverColour(juce::Colour inColour) noexcept { mDropDownHoverColour = inColour; }

protected:
    static bool IsSet(juce::Colour inColour) noexcept { return inColour.getARGB() != kNoColour; }
    bool IsEnabledOrReacting() const { return isEnabled() || IsReactingToMouseWhenDisabled(); }

    std::string mDefaultText;
    int32_t mNbCharMax = -1;
    bool mTextDisplayed = true;
    bool mDisplayDropDown = false;
    std::string mDropDownIcon = kDefaultDropDownIcon;
    int32_t mDropDownIconOffsetX = 0;
    int32_t mDropDownIconOffsetY = 0;
    juce::Colour mDropDownColour{kNoColour};
    juce::Colour mDropDownHoverColour{kNoColour};
    juce::Font mDropDownFont;
    bool mDropDownOnLeft = false;
    float mDropDownSize = -1.0f;
    bool mResponsiveDropDown = false;

private:
    void SetUpDropDown(const AttributeReader& inReader);
    float GlyphFontHeight() const;

    // The text rectangle's x as the drawable attributes configured it, before any glyph room.
    std::optional<float> mConfiguredTextX;
};

// One entry of a combobox's drop-down list when the combobox draws its entries itself: a background
// and the entry's text in the combobox's font.
class ComboboxIconItem : public DeclarativeUI::SmartComponent
{
public:
    explicit ComboboxIconItem(const std::string& inName) : SmartComponent(inName) {}

    void PaintBackground(juce::Graphics& ioGraphics) override;
    // Whether the menu highlights the entry (the item's menu wrapper says so).
    virtual bool IsHighlightedInMenu() const;

    bool mSelected = false;
};

// The menu's owned wrapper of an icon entry: the menu keeps it alive as long as the entry.
class ComboboxIconEntry : public juce::PopupMenu::CustomComponent
{
public:
    ComboboxIconEntry(std::unique_ptr<ComboboxIconItem> inItem, int inWidth, int inHeight);

    void getIdealSize(int& outWidth, int& outHeight) override;
    void resized() override;
    void paint(juce::Graphics&) override {}

    ComboboxIconItem& GetItem() noexcept { return *mItem; }

private:
    std::unique_ptr<ComboboxIconItem> mItem;
    int mWidth;
    int mHeight;
};

} // namespace Velmora::JuceVelmoraLib
