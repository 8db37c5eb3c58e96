#pragma once

#include "jucevelmoralib/src/core/DeclarativeUI/BasicShared.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <rapidxml/rapidxml.hpp>

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace Velmora::JuceVelmoraLib {

// The look-and-feel through which standard controls, popup menus and windows are drawn in the
// product's dark skin. Its tunable numbers (mConstants) and texts (mStrings) have fixed keys; the
// GUI description's "lookandfeel" element changes their values and the skin colours (InitFromXML).
// A component whose description has its own "lookandfeel" child gets a copy of the look-and-feel it
// uses (copying constructor), changed by that child only.
//
// Message thread only.
class BaseLookAndFeel : public juce::LookAndFeel_V3
{
public:
    using XmlNode = rapidxml::xml_node<>;
    // Receives every colour of the element with its name.
    using ColourSetter = std::function<void(const std::string&, juce::Colour)>;

    enum ColourIds
    {
        // Colours popup-menu separators.
        PopupMenuSeparatorColourId = 0x2000500,
    };

    // The glyph of the close button of document windows, in the glyph font.
    static constexpr juce::juce_wchar kCloseGlyph = 0xE905;

    explicit BaseLookAndFeel(std::string inName);
    // Starts from the source's colours and, when the source is a BaseLookAndFeel, its constants,
    // strings, font and toggle look.
    BaseLookAndFeel(std::string inName, juce::LookAndFeel& inSource);
    ~BaseLookAndFeel() override;
    BaseLookAndFeel(const BaseLookAndFeel&) = delete;
    BaseLookAndFeel& operator=(const BaseLookAndFeel&) = delete;

    // Applies a "lookandfeel" element (null changes nothing), child by child in document order:
    // "xmlfile" (another file's first "lookandfeel", an absent file only logged), "user_togglebutton",
    // "colour" (handed to the setter), "constants" and "string" (existing keys only). Any failure
    // throws Velmora::CException and leaves the children before it applied. Returns true.
    virtual bool InitFromXML(const XmlNode* inNode, const DeclarativeUI::BasicShared& inShared,
                             const ColourSetter& inSetColour);
    // The same, setting the toolkit colours that a name of the look-and-feel colour table feeds;
    // other names throw.
    virtual bool InitFromXML(const XmlNode* inNode, const DeclarativeUI::BasicShared& inShared);

    // The registry's "fontawesome-webfont.ttf", "Inter-Regular.ttf" at the point height
    // "popupmenu-item-height", and the product's glyph font "Velmora.ttf". A font the registry
    // cannot give is logged and replaced by a plain one.
    virtual juce::Font GetIconFont();
    virtual juce::Font GetBaseFont();
    virtual juce::Font GetGlyphFont();
    // The popup-menu font.
    virtual void SetFont(const juce::Font& inFont);

    // Glowing strokes and fills: the glow, then the path itself.
    virtual void StrokePathWithGlow(juce::Graphics& ioGraphics, const juce::Path& inPath, juce::Colour inColour,
                                    float inThickness, float inGlowSize);
    virtual void StrokePathWithGlow(juce::Graphics& ioGraphics, const juce::Path& inPath,
                                    const juce::ColourGradient& inGradient, float inThickness, float inGlowSize);
    virtual void StrokePathWithGlow(juce::Graphics& ioGraphics, const juce::Path& inPath, juce::Colour inColour,
                                    const juce::PathStrokeType& inStroke, float inGlowSize);
    virtual void FillPathWithGlow(juce::Graphics& ioGraphics, const juce::Path& inPath, juce::Colour inColour,
                                  float inGlowSize);
    // The glow alone: four round strokes, the widest the faintest.
    virtual void DrawGlow(juce::Graphics& ioGraphics, const juce::Path& inPath, juce::Colour inColour,
                          float inGlowSize);
    virtual void DrawGlow(juce::Graphics& ioGraphics, const juce::Path& inPath, juce::ColourGradient inGradient,
                          float inGlowSize);

    // The toolkit colours the look-and-feel starts with (skin colours from AColour, fixed ones).
    virtual void SetDefaultColours();

    // The base font scaled by the editor's or a component's scale becomes the popup-menu font.
    void GetScaledFont(float inScale);

    const std::string& GetName() const noexcept { return mName; }
    bool UsesJuceToggleButton() const noexcept { return mUseJuceToggleButton; }
    // A tunable number or text; 0 or "" for a key that does not exist.
    float GetConstant(std::string_view inKey) const;
    std::string GetString(std::string_view inKey) const;
    const std::map<std::string, float, std::less<>>& GetConstants() const noexcept { return mConstants; }
    const std::map<std::string, std::string, std::less<>>& GetStrings() const noexcept { return mStrings; }
    const juce::DrawableText& GetCloseImage(int inIndex) const;

    // The skin colour names the XML set-up may give, each with the toolkit colours it feeds.
    struct ColourTableEntry
    {
        std::string_view mName;
        std::vector<int> mColourIds;
    };
    static const std::vector<ColourTableEntry>& GetColourTable();
    static const ColourTableEntry* FindColourTableEntry(std::string_view inName);

    // juce::LookAndFeel overrides.
    void drawScrollbarButton(juce::Graphics&, juce::ScrollBar&, int width, int height, int buttonDirection,
                             bool isScrollbarVertical, bool isHighlighted, bool isButtonDown) override;
    void drawScrollbar(juce::Graphics&, juce::ScrollBar&, int x, int y, int width, int height, bool isScrollbarVertical,
                       int thumbStartPosition, int thumbSize, bool isMouseOver, bool isMouseDown) override;
    int getMinimumScrollbarThumbSize(juce::ScrollBar&) override;
    int getDefaultScrollbarWidth() override;
    int getScrollbarButtonSize(juce::ScrollBar&) override;

    void drawButtonBackground(juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour, bool isHighlighted,
                              bool isButtonDown) override;
    void drawButtonText(juce::Graphics&, juce::TextButton&, bool isHighlighted, bool isButtonDown) override;
    void drawToggleButton(juce::Graphics&, juce::ToggleButton&, bool isHighlighted, bool isButtonDown) override;
    void drawTickBox(juce::Graphics&, juce::Component&, float x, float y, float w, float h, bool ticked,
                     bool isEnabled, bool isHighlighted, bool isButtonDown) override;

    void drawTextEditorOutline(juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawTreeviewPlusMinusBox(juce::Graphics&, const juce::Rectangle<float>& area, juce::Colour backgroundColour,
                                  bool isOpen, bool isMouseOver) override;
    void drawBubble(juce::Graphics&, juce::BubbleComponent&, const juce::Point<float>& tip,
                    const juce::Rectangle<float>& body) override;

    void drawAlertBox(juce::Graphics&, juce::AlertWindow&, const juce::Rectangle<int>& textArea,
                      juce::TextLayout&) override;
    int getAlertBoxWindowFlags() override;
    int getAlertWindowButtonHeight() override;
    juce::Font getAlertWindowFont() override;

    void drawComboBox(juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                      int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont(juce::ComboBox&) override;
    void positionComboBoxText(juce::ComboBox&, juce::Label&) override;

    void drawLinearSlider(juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                          float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;

    void drawCornerResizer(juce::Graphics&, int w, int h, bool isMouseOver, bool isMouseDragging) override;
    void drawResizableWindowBorder(juce::Graphics&, int w, int h, const juce::BorderSize<int>& border,
                                   juce::ResizableWindow&) override;
    void drawDocumentWindowTitleBar(juce::DocumentWindow&, juce::Graphics&, int w, int h, int titleSpaceX,
                                    int titleSpaceW, const juce::Image* icon, bool drawTitleTextOnLeft) override;
    juce::Button* createDocumentWindowButton(int buttonType) override;

    void drawTooltip(juce::Graphics&, const juce::String& text, int width, int height) override;

    void drawPopupMenuBackground(juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem(juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                           bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                           const juce::String& shortcutKeyText, const juce::Drawable* icon,
                           const juce::Colour* textColour) override;
    juce::Font getPopupMenuFont() override;
    void drawMenuBarBackground(juce::Graphics&, int width, int height, bool isMouseOverBar,
                               juce::MenuBarComponent&) override;

private:
    void ApplyChild(const XmlNode& inChild, const DeclarativeUI::BasicShared& inShared,
                    const ColourSetter& inSetColour);
    void ApplyIncludedFile(const XmlNode& inChild, const DeclarativeUI::BasicShared& inShared,
                           const ColourSetter& inSetColour);
    void SetUpCloseImage(juce::DrawableText& ioImage, const juce::Font& inFont, juce::Colour inColour);

    bool mUseJuceToggleButton = true;
    std::map<std::string, float, std::less<>> mConstants;
    std::map<std::string, std::string, std::less<>> mStrings;
    juce::Font mFont;
    std::string mName;
    juce::DrawableText mCloseNormal;
    juce::DrawableText mCloseOver;
    juce::DrawableText mCloseDown;
    // The files of "xmlfile" children being applied: a file that includes itself is refused instead
    // of recursing until the stack runs out.
    std::vector<std::string> mIncludedFiles;
};

// The process's shared look-and-feel (CSingleton<ALookAndFeel>), installed as JUCE's default by
// the first controller and destroyed when the last running controller shuts the GUI down. Its
// colours are the process-wide named colours of AColour; destroying it destroys AColour and AFont,
// so that the next editor starts from fresh skin defaults.
class ALookAndFeel : public BaseLookAndFeel
{
public:
    ALookAndFeel();
    ~ALookAndFeel() override;

    using BaseLookAndFeel::InitFromXML;
    // The element's colours replace AColour's named colours (an unknown name throws); then every
    // name of the colour table sets its toolkit colours from AColour.
    bool InitFromXML(const XmlNode* inNode, const DeclarativeUI::BasicShared& inShared) override;

protected:
    // A panel's own look-and-feel: its destruction leaves the process-wide skin tables alone.
    struct LocalInstance
    {
    };
    explicit ALookAndFeel(LocalInstance);

private:
    bool mOwnsSkinTables = true;
};

} // namespace Velmora::JuceVelmoraLib
