#include "jucevelmoralib/src/declarative/ALookAndFeel.h"

#include "jucevelmoralib/src/declarative/AColour.h"
#include "jucevelmoralib/src/declarative/AFont.h"
#include "jucevelmoralib/src/text/JuceText.h"

#include "basictools/CException.h"
#include "basictools/CLog.h"
#include "basictools/CSingleton.h"
#include "basictools/Resources.h"
#include "basictools/SafeInput.h"
#include "basictools/stlutils/Numbers.h"
#include "basictools/xml_tools.h"

#include <algorithm>
#include <array>
#include <cmath>

#undef VELMORA_FILE
#define VELMORA_FILE "jucevelmoralib/src/ALookAndFeel.cpp"

namespace Velmora::JuceVelmoraLib {

namespace {

constexpr std::string_view kCategory = "gui";
constexpr std::string_view kFontCategory = "description";
constexpr std::string_view kSourceLocation = VELMORA_LOCATION;

// The lines the skins' authors know the set-up's errors by, whatever the layout of this file.
constexpr int kFileNameLine = 144;
constexpr int kRootNodeLine = 152;
constexpr int kColourNameLine = 178;
constexpr int kColourValueLine = 179;
constexpr int kConstantNameLine = 184;
constexpr int kConstantValueLine = 185;
constexpr int kUnknownConstantLine = 188;
constexpr int kStringNameLine = 192;
constexpr int kStringValueLine = 193;
constexpr int kUnknownStringLine = 195;
constexpr int kInvalidNodeLine = 199;
constexpr int kToolkitColourLine = 212;

// The colours a copy takes over from the look-and-feel it is made from.
constexpr std::array<int, 28> kInheritedColourIds = {
    juce::PopupMenu::backgroundColourId,
    juce::PopupMenu::headerTextColourId,
    juce::PopupMenu::textColourId,
    juce::PopupMenu::highlightedBackgroundColourId,
    juce::PopupMenu::highlightedTextColourId,
    juce::ScrollBar::backgroundColourId,
    juce::ScrollBar::thumbColourId,
    juce::TextButton::buttonColourId,
    juce::TextButton::textColourOffId,
    juce::TextButton::textColourOnId,
    juce::ComboBox::outlineColourId,
    juce::ComboBox::backgroundColourId,
    juce::ComboBox::textColourId,
    juce::ComboBox::buttonColourId,
    juce::ComboBox::arrowColourId,
    juce::Label::textColourId,
    juce::TextEditor::backgroundColourId,
    juce::TextEditor::outlineColourId,
    juce::TextEditor::focusedOutlineColourId,
    juce::TextEditor::shadowColourId,
    juce::TextEditor::highlightColourId,
    juce::TextEditor::highlightedTextColourId,
    juce::TextEditor::textColourId,
    juce::CaretComponent::caretColourId,
    juce::TooltipWindow::backgroundColourId,
    juce::TooltipWindow::textColourId,
    juce::TooltipWindow::outlineColourId,
    juce::Slider::textBoxOutlineColourId,
};

struct NamedColourId
{
    int mColourId;
    std::string_view mName;
};

constexpr std::array<NamedColourId, 8> kSkinColourIds = {{
    {juce::PopupMenu::backgroundColourId, "popupmenu-bg"},
    {juce::PopupMenu::headerTextColourId, "popupmenu-header-color"},
    {juce::PopupMenu::textColourId, "popupmenu-text"},
    {juce::PopupMenu::highlightedBackgroundColourId, "popupmenu-active-bg"},
    {juce::PopupMenu::highlightedTextColourId, "popupmenu-active-text"},
    {BaseLookAndFeel::PopupMenuSeparatorColourId, "popupmenu-separator-color"},
    {juce::ScrollBar::backgroundColourId, "scrollbar-bg"},
    {juce::ScrollBar::thumbColourId, "scrollbar-thumb"},
}};

struct FixedColourId
{
    int mColourId;
    juce::uint32 mArgb;
};

constexpr std::array<FixedColourId, 17> kFixedColourIds = {{
    {juce::TextButton::buttonColourId, 0xFF111111},
    {juce::TextButton::textColourOffId, 0xFFFFFFFF},
    {juce::TextButton::textColourOnId, 0xFF99B9E7},
    {juce::ComboBox::outlineColourId, 0x00000000},
    {juce::Label::textColourId, 0xFFD3D3D3},
    {juce::TextEditor::backgroundColourId, 0xFF000000},
    {juce::TextEditor::outlineColourId, 0xFF808080},
    {juce::TextEditor::focusedOutlineColourId, 0xFFD3D3D3},
    {juce::TextEditor::shadowColourId, 0xFF555555},
    {juce::TextEditor::highlightColourId, 0xFFFFFFFF},
    {juce::TextEditor::highlightedTextColourId, 0xFF000000},
    {juce::TextEditor::textColourId, 0xFFFFFFFF},
    {juce::CaretComponent::caretColourId, 0xFFFFFFFF},
    {juce::TooltipWindow::backgroundColourId, 0xFF103D6A},
    {juce::TooltipWindow::textColourId, 0xFFD3D3D3},
    {juce::TooltipWindow::outlineColourId, 0xFF9AE6FF},
    {juce::Slider::textBoxOutlineColourId, 0x00000000},
}};

// Alpha scaled and rounded, at most 255.
juce::uint8 ScaledAlpha(juce::uint8 inAlpha, double inFactor)
{
    return static_cast<juce::uint8>(std::min(255L, std::lround(inAlpha * inFactor)));
}

// The font the registry gives under that name, or the fallback when it cannot give one.
template <class Fallback> juce::Font RegistryFont(const std::string& inName, Fallback&& inFallback)
{
    try
    {
        return CSingleton<AFont>::GetInstance().GetFont(inName);
    }
    catch (const CException& error)
    {
        VLOG(kFontCategory, CLog::kError, error.what());
        return inFallback();
    }
}

const rapidxml::xml_attribute<>* Required(const rapidxml::xml_node<>& inNode, const char* inName, int inLine)
{
    const auto* attribute = inNode.first_attribute(inName);
    xml_tools::CheckRequiredAttribute(attribute, kSourceLocation, inLine, inName, {});
    return attribute;
}

std::string ValueOf(const rapidxml::xml_attribute<>& inAttribute)
{
    return std::string(xml_tools::ValueOf(inAttribute));
}

} // namespace

BaseLookAndFeel::BaseLookAndFeel(std::string inName) : mName(std::move(inName))
{
    setUsingNativeAlertWindows(true);
    SetDefaultColours();
    mConstants = {
        {"combo-roundedcorner", 5.0f},           {"combo-two-triangles", 0.0f},   {"combo-txt-padding", 2.0f},
        {"scrollbar-roundedcorner", 0.0f},       {"scrollbar-thumbindent", 2.0f}, {"popupmenu-item-height", 32.0f},
        {"popupmenu-rounded-corner-size", 0.0f},
    };
    mStrings = {
        {"popupmenu-submenu-icon", ""},
        {"popupmenu-tick-icon", ""},
    };
    const juce::Font glyphFont = GetGlyphFont();
    const juce::Colour normal(0xFFFFFFFF);
    SetUpCloseImage(mCloseNormal, glyphFont, normal);
    SetUpCloseImage(mCloseOver, glyphFont, normal.darker(0.3f));
    SetUpCloseImage(mCloseDown, glyphFont, normal.darker(0.6f));
}

BaseLookAndFeel::BaseLookAndFeel(std::string inName, juce::LookAndFeel& inSource) : BaseLookAndFeel(std::move(inName))
{
    for (const int colourId : kInheritedColourIds)
        setColour(colourId, inSource.findColour(colourId));
    const auto* source = dynamic_cast<const BaseLookAndFeel*>(&inSource);
    if (source != nullptr && source != this)
    {
        mUseJuceToggleButton = source->mUseJuceToggleButton;
        mConstants = source->mConstants;
        mStrings = source->mStrings;
        mFont = source->mFont;
    }
}

BaseLookAndFeel::~BaseLookAndFeel() = default;

void BaseLookAndFeel::SetUpCloseImage(juce::DrawableText& ioImage, const juce::Font& inFont, juce::Colour inColour)
{
    ioImage.setFont(inFont, true);
    ioImage.setBoundingBox(juce::Parallelogram<float>(juce::Rectangle<float>(0.0f, 0.0f, 60.0f, 60.0f)));
    ioImage.setFontHeight(60.0f);
    ioImage.setText(juce::String::charToString(kCloseGlyph));
    ioImage.setColour(inColour);
}

const std::vector<BaseLookAndFeel::ColourTableEntry>& BaseLookAndFeel::GetColourTable()
{
    static const std::vector<ColourTableEntry> sTable = {
        {"popupmenu-bg", {juce::PopupMenu::backgroundColourId}},
        {"popupmenu-text", {juce::PopupMenu::textColourId}},
        {"popupmenu-active-bg", {juce::PopupMenu::highlightedBackgroundColourId}},
        {"popupmenu-active-text", {juce::PopupMenu::highlightedTextColourId}},
        {"popupmenu-header-color", {juce::PopupMenu::headerTextColourId}},
        {"popupmenu-separator-color", {PopupMenuSeparatorColourId}},
        {"scrollbar-bg", {juce::ScrollBar::backgroundColourId}},
        {"scrollbar-thumb", {juce::ScrollBar::thumbColourId}},
        {"combobox-bg", {juce::ComboBox::backgroundColourId}},
        {"combobox-text",
         {juce::ComboBox::textColourId, juce::ComboBox::buttonColourId, juce::ComboBox::arrowColourId}},
    };
    return sTable;
}

const BaseLookAndFeel::ColourTableEntry* BaseLookAndFeel::FindColourTableEntry(std::string_view inName)
{
    const auto& table = GetColourTable();
    const auto found = std::find_if(table.begin(), table.end(),
                                    [inName](const ColourTableEntry& inEntry) { return inEntry.mName == inName; });
    return found != table.end() ? &*found : nullptr;
}

void BaseLookAndFeel::SetDefaultColours()
{
    const AColour& colours = CSingleton<AColour>::GetInstance();
    for (const auto& [colourId, name] : kSkinColourIds)
        setColour(colourId, colours.GetColour(name));
    for (const auto& [colourId, argb] : kFixedColourIds)
        setColour(colourId, juce::Colour(argb));
}

bool BaseLookAndFeel::InitFromXML(const XmlNode* inNode, const DeclarativeUI::BasicShared& inShared,
                                  const ColourSetter& inSetColour)
{
    if (inNode == nullptr)
        return true;
    for (const XmlNode* child = inNode->first_node(); child != nullptr; child = child->next_sibling())
    {
        if (child->type() == rapidxml::node_element)
            ApplyChild(*child, inShared, inSetColour);
    }
    return true;
}

bool BaseLookAndFeel::InitFromXML(const XmlNode* inNode, const DeclarativeUI::BasicShared& inShared)
{
    return InitFromXML(inNode, inShared,
                       [this](const std::string& inName, juce::Colour inColour)
                       {
                           const ColourTableEntry* entry = FindColourTableEntry(inName);
                           if (entry == nullptr)
                               throw CException("Colour " + inName +
                                                    " is not a part of the colors available for look'n'feel "
                                                    "customization.",
                                                "operator()", kToolkitColourLine);
                           for (const int colourId : entry->mColourIds)
                               setColour(colourId, inColour);
                       });
}

void BaseLookAndFeel::ApplyChild(const XmlNode& inChild, const DeclarativeUI::BasicShared& inShared,
                                 const ColourSetter& inSetColour)
{
    const std::string_view name = xml_tools::NameOf(inChild);
    if (name == "xmlfile")
        ApplyIncludedFile(inChild, inShared, inSetColour);
    else if (name == "user_togglebutton")
        mUseJuceToggleButton = false;
    else if (name == "colour")
    {
        const std::string colourName = ValueOf(*Required(inChild, "name", kColourNameLine));
        const auto* value = Required(inChild, "value", kColourValueLine);
        inSetColour(colourName, AColour::GetColourFromAttribute(value, inShared));
    }
    else if (name == "constants")
    {
        const std::string key = ValueOf(*Required(inChild, "name", kConstantNameLine));
        const std::string value = ValueOf(*Required(inChild, "value", kConstantValueLine));
        const auto found = mConstants.find(key);
        if (found == mConstants.end())
            throw CException("Attribute " + key + " not initialized on lookandfeel CTOR", "InitFromXML",
                             kUnknownConstantLine);
        // atof: "8px" is 8, "px" is 0, "0x10" is 16, "1e999" an infinity.
        found->second = NarrowToFloat(CNumber<double>::Ato(value));
    }
    else if (name == "string")
    {
        const std::string key = ValueOf(*Required(inChild, "name", kStringNameLine));
        const std::string value = ValueOf(*Required(inChild, "value", kStringValueLine));
        const auto found = mStrings.find(key);
        if (found == mStrings.end())
            throw CException("Attribute " + key + " not initialized on lookandfeel <string>", "InitFromXML",
                             kUnknownStringLine);
        // The text comes from a skin and is drawn as glyphs: the toolkit's copy of broken UTF-8 can
        // read past it.
        if (!IsValidUtf8(value))
            VELMORA_THROW_FILE("Attribute " + key + " of lookandfeel <string> is not valid UTF-8");
        found->second = value;
    }
    else
        throw CException("[XML] Invalid Node in LookAndFeel: " + std::string(name), kSourceLocation, kInvalidNodeLine);
}

void BaseLookAndFeel::ApplyIncludedFile(const XmlNode& inChild, const DeclarativeUI::BasicShared& inShared,
                                        const ColourSetter& inSetColour)
{
    const std::string fileName =
        inShared.BasicShared::SubstituteConstants(ValueOf(*Required(inChild, "filename", kFileNameLine)));
    std::string path;
    const bool found = Resources::GetInstance().FindFile(fileName, path);
    VLOG(kCategory, CLog::kInfo, "Read xmlfilecomponent ", path);
    if (!found)
        return;
    // A file reached again through its own includes would recurse until the stack runs out.
    if (std::find(mIncludedFiles.begin(), mIncludedFiles.end(), path) != mIncludedFiles.end())
        VELMORA_THROW_FILE("[XML] LookAndFeel file includes itself: " + path);

    const auto document = xml_tools::ReadParsedXml(path);
    const XmlNode* root = document != nullptr ? document->GetDocument().first_node("rootnode") : nullptr;
    xml_tools::CheckRequiredNode(root, kSourceLocation, kRootNodeLine, "rootnode", "rootnode in file " + path);
    const XmlNode* lookAndFeel = root->first_node("lookandfeel");
    if (lookAndFeel == nullptr)
        return;
    mIncludedFiles.push_back(path);
    try
    {
        InitFromXML(lookAndFeel, inShared, ColourSetter(inSetColour));
    }
    catch (...)
    {
        mIncludedFiles.pop_back();
        throw;
    }
    mIncludedFiles.pop_back();
}

juce::Font BaseLookAndFeel::GetIconFont()
{
    return RegistryFont("fontawesome-webfont.ttf",
                        [] { return juce::Font(juce::Font::getDefaultSansSerifFontName(), 15.0f, juce::Font::plain); });
}

juce::Font BaseLookAndFeel::GetBaseFont()
{
    const float pointHeight = GetConstant("popupmenu-item-height");
    return RegistryFont("Inter-Regular.ttf", [] { return juce::Font(); }).withPointHeight(pointHeight);
}

juce::Font BaseLookAndFeel::GetGlyphFont()
{
    return RegistryFont("Velmora.ttf",
                        [] { return juce::Font(juce::Font::getDefaultSansSerifFontName(), 15.0f, juce::Font::plain); });
}

void BaseLookAndFeel::SetFont(const juce::Font& inFont)
{
    mFont = inFont;
}

void BaseLookAndFeel::GetScaledFont(float inScale)
{
    juce::Font font = GetBaseFont();
    font.setHeight(font.getHeight() * inScale);
    SetFont(font);
}

float BaseLookAndFeel::GetConstant(std::string_view inKey) const
{
    const auto found = mConstants.find(inKey);
    return found != mConstants.end() ? found->second : 0.0f;
}

std::string BaseLookAndFeel::GetString(std::string_view inKey) const
{
    const auto found = mStrings.find(inKey);
    return found != mStrings.end() ? found->second : std::string();
}

const juce::DrawableText& BaseLookAndFeel::GetCloseImage(int inIndex) const
{
    return inIndex == 0 ? mCloseNormal : (inIndex == 1 ? mCloseOver : mCloseDown);
}

// Glow helpers.

void BaseLookAndFeel::StrokePathWithGlow(juce::Graphics& ioGraphics, const juce::Path& inPath, juce::Colour inColour,
                                         float inThickness, float inGlowSize)
{
    DrawGlow(ioGraphics, inPath, inColour, inGlowSize);
    ioGraphics.setColour(inColour);
    ioGraphics.strokePath(inPath, juce::PathStrokeType(inThickness));
}

void BaseLookAndFeel::StrokePathWithGlow(juce::Graphics& ioGraphics, const juce::Path& inPath,
                                         const juce::ColourGradient& inGradient, float inThickness, float inGlowSize)
{
    DrawGlow(ioGraphics, inPath, inGradient, inGlowSize);
    ioGraphics.setGradientFill(inGradient);
    ioGraphics.strokePath(inPath, juce::PathStrokeType(inThickness));
}

void BaseLookAndFeel::StrokePathWithGlow(juce::Graphics& ioGraphics, const juce::Path& inPath, juce::Colour inColour,
                                         const juce::PathStrokeType& inStroke, float inGlowSize)
{
    DrawGlow(ioGraphics, inPath, inColour, inGlowSize);
    ioGraphics.setColour(inColour);
    ioGraphics.strokePath(inPath, inStroke);
}

void BaseLookAndFeel::FillPathWithGlow(juce::Graphics& ioGraphics, const juce::Path& inPath, juce::Colour inColour,
                                       float inGlowSize)
{
    DrawGlow(ioGraphics, inPath, inColour, inGlowSize);
    ioGraphics.setColour(inColour);
    ioGraphics.fillPath(inPath);
}

void BaseLookAndFeel::DrawGlow(juce::Graphics& ioGraphics, const juce::Path& inPath, juce::Colour inColour,
                               float inGlowSize)
{
    struct Stroke
    {
        double mAlpha;
        float mWidth;
    };
    constexpr std::array<Stroke, 4> kStrokes = {{{0.02, 1.0f}, {0.04, 0.8f}, {0.06, 0.65f}, {0.1, 0.4f}}};
    for (const Stroke& stroke : kStrokes)
    {
        ioGraphics.setColour(inColour.withAlpha(ScaledAlpha(inColour.getAlpha(), stroke.mAlpha)));
        ioGraphics.strokePath(inPath, juce::PathStrokeType(stroke.mWidth * inGlowSize, juce::PathStrokeType::curved,
                                                           juce::PathStrokeType::rounded));
    }
}

void BaseLookAndFeel::DrawGlow(juce::Graphics& ioGraphics, const juce::Path& inPath, juce::ColourGradient inGradient,
                               float inGlowSize)
{
    // Each factor applies to the stops as the previous stroke left them.
    struct Stroke
    {
        double mFactor;
        float mWidth;
    };
    constexpr std::array<Stroke, 4> kStrokes = {{{0.2, 0.4f}, {0.5, 0.65f}, {0.6, 0.8f}, {0.8, 1.0f}}};
    for (const Stroke& stroke : kStrokes)
    {
        for (int i = 0; i < inGradient.getNumColours(); ++i)
        {
            const juce::Colour colour = inGradient.getColour(i);
            inGradient.setColour(i, colour.withAlpha(ScaledAlpha(colour.getAlpha(), stroke.mFactor)));
        }
        ioGraphics.setGradientFill(inGradient);
        ioGraphics.strokePath(inPath, juce::PathStrokeType(stroke.mWidth * inGlowSize, juce::PathStrokeType::curved,
                                                           juce::PathStrokeType::rounded));
    }
}

// Scroll bars.

void BaseLookAndFeel::drawScrollbarButton(juce::Graphics& ioGraphics, juce::ScrollBar& ioBar, int inWidth, int inHeight,
                                          int inDirection, bool inVertical, bool inHighlighted, bool inDown)
{
    juce::LookAndFeel_V2::drawScrollbarButton(ioGraphics, ioBar, inWidth, inHeight, inDirection, inVertical,
                                              inHighlighted, inDown);
}

void BaseLookAndFeel::drawScrollbar(juce::Graphics& ioGraphics, juce::ScrollBar&, int inX, int inY, int inWidth,
                                    int inHeight, bool inVertical, int inThumbStart, int inThumbSize, bool, bool)
{
    if (inThumbSize < 1)
        return;
    const float breadth = static_cast<float>(inVertical ? inWidth : inHeight);
    const float indent = GetConstant("scrollbar-thumbindent") * breadth;
    const float corner = GetConstant("scrollbar-roundedcorner");
    const float trackRadius = 0.1f * breadth * corner;
    const float thumbRadius = (breadth - 0.2f * indent) * 0.1f * corner;
    const float inset = 0.1f * indent;

    const juce::Rectangle<float> track(static_cast<float>(inX), static_cast<float>(inY), static_cast<float>(inWidth),
                                       static_cast<float>(inHeight));
    const float start = static_cast<float>(inThumbStart) + inset;
    const float length = static_cast<float>(inThumbSize) - 2.0f * inset;
    const float across = breadth - 2.0f * inset;
    const juce::Rectangle<float> thumb = inVertical
                                             ? juce::Rectangle<float>(track.getX() + inset, start, across, length)
                                             : juce::Rectangle<float>(start, track.getY() + inset, length, across);

    const juce::Colour background = findColour(juce::ScrollBar::backgroundColourId);
    if (background.getAlpha() != 0)
    {
        ioGraphics.setColour(background);
        ioGraphics.fillRoundedRectangle(track, trackRadius);
    }
    ioGraphics.setColour(findColour(juce::ScrollBar::thumbColourId));
    ioGraphics.fillRoundedRectangle(thumb, thumbRadius);
}

int BaseLookAndFeel::getMinimumScrollbarThumbSize(juce::ScrollBar& inBar)
{
    return std::min(inBar.getHeight(), inBar.getWidth() * 2);
}

int BaseLookAndFeel::getDefaultScrollbarWidth()
{
    return 5;
}

int BaseLookAndFeel::getScrollbarButtonSize(juce::ScrollBar& inBar)
{
    return (inBar.isVertical() ? inBar.getWidth() : inBar.getHeight()) + 2;
}

// Buttons.

void BaseLookAndFeel::drawButtonBackground(juce::Graphics& ioGraphics, juce::Button& ioButton, const juce::Colour&,
                                           bool inHighlighted, bool)
{
    const juce::Rectangle<float> bounds = ioButton.getLocalBounds().toFloat();
    ioGraphics.setColour(juce::Colour(inHighlighted ? 0xFF111116 : 0xFF1B1B20));
    ioGraphics.fillRoundedRectangle(bounds.reduced(1.0f), 2.0f);
    if (inHighlighted)
    {
        ioGraphics.setColour(juce::Colour(0xFF00BCFA));
        ioGraphics.drawRoundedRectangle(bounds, 1.0f, 1.0f);
    }
    ioGraphics.setColour(juce::Colours::black);
}

void BaseLookAndFeel::drawButtonText(juce::Graphics& ioGraphics, juce::TextButton& ioButton, bool, bool inDown)
{
    ioGraphics.setFont(getTextButtonFont(ioButton, ioButton.getHeight()));
    if (!ioButton.isEnabled())
        ioGraphics.setColour(juce::Colour(0xFF808080));
    else
        ioGraphics.setColour(
            ioButton.findColour(inDown ? juce::TextButton::textColourOnId : juce::TextButton::textColourOffId));
    ioGraphics.drawFittedText(ioButton.getButtonText(), 4, 4, ioButton.getWidth() - 8, ioButton.getHeight() - 8,
                              juce::Justification::centred, 1);
}

void BaseLookAndFeel::drawToggleButton(juce::Graphics& ioGraphics, juce::ToggleButton& ioButton, bool inHighlighted,
                                       bool inDown)
{
    if (mUseJuceToggleButton)
    {
        juce::LookAndFeel_V2::drawToggleButton(ioGraphics, ioButton, inHighlighted, inDown);
        return;
    }
    const float side = std::min(20.0f, static_cast<float>(ioButton.getHeight()));
    const bool enabled = ioButton.isEnabled();
    drawTickBox(ioGraphics, ioButton, 0.0f, 0.0f, side, side, ioButton.getToggleState(), enabled, inHighlighted,
                inDown);
    ioGraphics.setColour(juce::Colours::white);
    if (!enabled)
        ioGraphics.setOpacity(0.5f);
    const int textX = static_cast<int>(side) + 8;
    ioGraphics.drawFittedText(ioButton.getButtonText(), textX, 0, ioButton.getWidth() - static_cast<int>(side) - 10,
                              ioButton.getHeight(), juce::Justification::centredLeft, 1);
}

void BaseLookAndFeel::drawTickBox(juce::Graphics& ioGraphics, juce::Component& ioComponent, float inX, float inY,
                                  float inW, float inH, bool inTicked, bool inEnabled, bool inHighlighted, bool inDown)
{
    if (mUseJuceToggleButton)
    {
        juce::LookAndFeel_V2::drawTickBox(ioGraphics, ioComponent, inX, inY, inW, inH, inTicked, inEnabled,
                                          inHighlighted, inDown);
        return;
    }
    ioGraphics.setColour(juce::Colour(0xFF2A2A2A));
    ioGraphics.fillRoundedRectangle(inX, inY, inW, inH, 5.0f);
    if (!inTicked)
        return;
    juce::Path tick = getTickShape(1.0f);
    const juce::Rectangle<float> shape = tick.getBounds();
    if (shape.getWidth() > 0.0f && shape.getHeight() > 0.0f)
    {
        const float scale = std::min(13.0f / shape.getWidth(), 11.0f / shape.getHeight());
        tick.applyTransform(juce::AffineTransform::translation(-shape.getCentreX(), -shape.getCentreY())
                                .scaled(scale)
                                .translated(inX + inW / 2.0f - 0.5f, inY + inH / 2.0f + 0.5f));
    }
    ioGraphics.setColour(CSingleton<AColour>::GetInstance().GetColour("flint-blue"));
    ioGraphics.fillPath(tick);
}

// Text editors, tree views, bubbles, alert windows.

void BaseLookAndFeel::drawTextEditorOutline(juce::Graphics& ioGraphics, int inWidth, int inHeight,
                                            juce::TextEditor& ioEditor)
{
    if (!ioEditor.isEnabled())
        return;
    const bool focused = ioEditor.hasKeyboardFocus(true) && !ioEditor.isReadOnly();
    const juce::Colour outline =
        ioEditor.findColour(focused ? juce::TextEditor::focusedOutlineColourId : juce::TextEditor::outlineColourId);
    juce::Colour shadow = ioEditor.findColour(juce::TextEditor::shadowColourId);
    if (focused)
        shadow = shadow.withAlpha(ScaledAlpha(shadow.getAlpha(), 0.75));
    ioGraphics.setColour(outline);
    ioGraphics.drawRect(0, 0, inWidth, inHeight, 1);
    ioGraphics.setOpacity(1.0f);
    juce::LookAndFeel_V2::drawBevel(ioGraphics, 0, 0, inWidth, inHeight + 2, 3, shadow, shadow, true, true);
}

void BaseLookAndFeel::drawTreeviewPlusMinusBox(juce::Graphics& ioGraphics, const juce::Rectangle<float>& inArea,
                                               juce::Colour inBackground, bool inOpen, bool)
{
    const int x = static_cast<int>(inArea.getX());
    const int y = static_cast<int>(inArea.getY());
    const int w = static_cast<int>(inArea.getWidth());
    const int h = static_cast<int>(inArea.getHeight());
    ioGraphics.setColour(inBackground);
    ioGraphics.drawRoundedRectangle(inArea.getX(), static_cast<float>(y + (h - w) / 2), static_cast<float>(w),
                                    static_cast<float>(w), 5.0f, 1.0f);
    ioGraphics.fillRect(x + w / 2 - 4, y + h / 2 - 1, 8, 2);
    if (!inOpen)
        ioGraphics.fillRect(x + w / 2 - 1, y + h / 2 - 4, 2, 8);
}

void BaseLookAndFeel::drawBubble(juce::Graphics& ioGraphics, juce::BubbleComponent&, const juce::Point<float>& inTip,
                                 const juce::Rectangle<float>& inBody)
{
    juce::Path bubble;
    bubble.addBubble(inBody.reduced(2.0f), inBody, inTip, 5.0f,
                     std::min({15.0f, inBody.getWidth() * 0.3f, inBody.getHeight() * 0.3f}));
    ioGraphics.setColour(juce::Colours::white);
    ioGraphics.fillPath(bubble);
    ioGraphics.setColour(juce::Colour(0xFFD3D3D3).darker(0.4f));
    ioGraphics.strokePath(bubble, juce::PathStrokeType(1.33f));
}

void BaseLookAndFeel::drawAlertBox(juce::Graphics& ioGraphics, juce::AlertWindow& ioWindow,
                                   const juce::Rectangle<int>& inTextArea, juce::TextLayout& ioLayout)
{
    juce::LookAndFeel_V2::drawAlertBox(ioGraphics, ioWindow, inTextArea, ioLayout);
}

int BaseLookAndFeel::getAlertBoxWindowFlags()
{
    return juce::ComponentPeer::windowHasDropShadow | juce::ComponentPeer::windowIsSemiTransparent;
}

int BaseLookAndFeel::getAlertWindowButtonHeight()
{
    return 20;
}

juce::Font BaseLookAndFeel::getAlertWindowFont()
{
    return juce::Font(12.0f);
}

// Combo boxes and sliders.

void BaseLookAndFeel::drawComboBox(juce::Graphics& ioGraphics, int inWidth, int inHeight, bool, int, int inButtonY, int,
                                   int inButtonH, juce::ComboBox& ioBox)
{
    const float padding = GetConstant("combo-txt-padding");
    ioGraphics.setColour(ioBox.findColour(juce::ComboBox::backgroundColourId));
    ioGraphics.fillRoundedRectangle(padding, padding, static_cast<float>(inWidth) - 2.0f * padding,
                                    static_cast<float>(inHeight) - 2.0f * padding, GetConstant("combo-roundedcorner"));
    if (!ioBox.isEnabled())
        return;
    const float top = static_cast<float>(inButtonY);
    const float height = static_cast<float>(inButtonH);
    juce::Path arrows;
    if (GetConstant("combo-two-triangles") != 0.0f)
    {
        const float apex = std::nextafter(0.25f, 0.0f);
        arrows.addTriangle(0.5f * height, top + apex * height, 0.7f * height, top + 0.45f * height, 0.3f * height,
                           top + 0.45f * height);
    }
    arrows.addTriangle(0.5f * height, top + 0.75f * height, 0.7f * height, top + 0.55f * height, 0.3f * height,
                       top + 0.55f * height);
    ioGraphics.setColour(ioBox.findColour(juce::ComboBox::arrowColourId));
    ioGraphics.fillPath(arrows);
}

juce::Font BaseLookAndFeel::getComboBoxFont(juce::ComboBox& inBox)
{
    return juce::Font(std::min(17.0f, static_cast<float>(inBox.getHeight()) * 0.85f));
}

void BaseLookAndFeel::positionComboBoxText(juce::ComboBox& ioBox, juce::Label& ioLabel)
{
    ioLabel.setBounds(15, 1, ioBox.getWidth() - 15, ioBox.getHeight() - 2);
    ioLabel.setFont(getComboBoxFont(ioBox));
}

void BaseLookAndFeel::drawLinearSlider(juce::Graphics& ioGraphics, int inX, int inY, int inWidth, int inHeight,
                                       float inPosition, float inMinPosition, float inMaxPosition,
                                       juce::Slider::SliderStyle inStyle, juce::Slider& ioSlider)
{
    if (inStyle != juce::Slider::LinearBar)
    {
        juce::LookAndFeel_V2::drawLinearSlider(ioGraphics, inX, inY, inWidth, inHeight, inPosition, inMinPosition,
                                               inMaxPosition, inStyle, ioSlider);
        return;
    }
    const int barWidth = static_cast<int>(inPosition) - inX;
    if (barWidth <= 0)
        return;
    ioGraphics.setColour(ioSlider.findColour(juce::Slider::thumbColourId));
    ioGraphics.fillRect(inX, inY, barWidth, inHeight);
}

// Windows.

void BaseLookAndFeel::drawCornerResizer(juce::Graphics& ioGraphics, int inWidth, int inHeight, bool, bool)
{
    constexpr std::array<int, 6> kOffsets = {4, 5, 8, 9, 12, 13};
    for (size_t i = 0; i < kOffsets.size(); ++i)
    {
        const auto k = static_cast<float>(kOffsets[i]);
        const auto w = static_cast<float>(inWidth);
        const auto h = static_cast<float>(inHeight);
        ioGraphics.setColour(juce::Colour(i % 2 == 0 ? 0xFF555555 : 0xFFD3D3D3));
        ioGraphics.drawLine(w - k, h - 2.0f, w - 2.0f, h - k, 1.0f);
    }
}

void BaseLookAndFeel::drawResizableWindowBorder(juce::Graphics&, int, int, const juce::BorderSize<int>&,
                                                juce::ResizableWindow&)
{
}

void BaseLookAndFeel::drawDocumentWindowTitleBar(juce::DocumentWindow& ioWindow, juce::Graphics& ioGraphics,
                                                 int inWidth, int inHeight, int inTitleSpaceX, int inTitleSpaceW,
                                                 const juce::Image* inIcon, bool)
{
    ioGraphics.setColour(juce::Colour(0xFF111015));
    ioGraphics.fillRect(0, 0, inWidth, inHeight);

    juce::Font font = getAlertWindowFont();
    font.setHeight(20.0f);
    ioGraphics.setFont(font);
    const int fontHeight = static_cast<int>(font.getHeight());

    const juce::Button* close = ioWindow.getCloseButton();
    const int closeWidth = close != nullptr ? close->getWidth() : 0;
    int textX = inTitleSpaceX + closeWidth;
    int textW = inTitleSpaceW - closeWidth;
    if (inIcon != nullptr && inIcon->getHeight() > 0)
    {
        const int iconWidth = inIcon->getWidth() * fontHeight / inIcon->getHeight();
        ioGraphics.setOpacity(ioWindow.isActiveWindow() ? 1.0f : 0.6f);
        ioGraphics.drawImage(*inIcon,
                             juce::Rectangle<float>(static_cast<float>(inTitleSpaceX),
                                                    static_cast<float>((inHeight - fontHeight) / 2),
                                                    static_cast<float>(iconWidth + 4), static_cast<float>(fontHeight)),
                             juce::RectanglePlacement::centred);
        textX += iconWidth + 4 + inTitleSpaceX;
        textW -= iconWidth + 4 + inTitleSpaceX;
    }

    ioGraphics.setFont(BaseLookAndFeel::GetBaseFont().boldened().withHeight(15.0f));
    ioGraphics.setColour(juce::Colours::white);
    ioGraphics.drawText(ioWindow.getName(), textX, (inHeight - 20) / 2, textW, 20, juce::Justification::centredLeft,
                        true);
}

juce::Button* BaseLookAndFeel::createDocumentWindowButton(int inButtonType)
{
    if (inButtonType != juce::DocumentWindow::closeButton)
        return juce::LookAndFeel_V3::createDocumentWindowButton(inButtonType);
    auto* button = new juce::DrawableButton("Close", juce::DrawableButton::ImageFitted);
    button->setImages(&mCloseNormal, &mCloseOver, &mCloseDown);
    return button;
}

void BaseLookAndFeel::drawTooltip(juce::Graphics&, const juce::String&, int, int)
{
    // Tooltips are not drawn by this look-and-feel; every attempt says so.
    VLOG_AT(kCategory, CLog::kError, "A reactiver si c'est necessaire");
}

// Popup menus.

void BaseLookAndFeel::drawPopupMenuBackground(juce::Graphics& ioGraphics, int, int)
{
    const juce::Colour background = findColour(juce::PopupMenu::backgroundColourId);
    if (!background.isTransparent())
        ioGraphics.fillAll(background);
}

void BaseLookAndFeel::drawPopupMenuItem(juce::Graphics& ioGraphics, const juce::Rectangle<int>& inArea,
                                        bool inSeparator, bool inActive, bool inHighlighted, bool inTicked,
                                        bool inHasSubMenu, const juce::String& inText, const juce::String& inShortcut,
                                        const juce::Drawable* inIcon, const juce::Colour* inTextColour)
{
    const int x = inArea.getX();
    const int y = inArea.getY();
    const int w = inArea.getWidth();
    const int h = inArea.getHeight();
    if (inSeparator)
    {
        const int a = static_cast<int>(w * 0.1);
        const int b = static_cast<int>(h * 0.1);
        ioGraphics.setColour(findColour(PopupMenuSeparatorColourId));
        ioGraphics.fillRect(x + a, y + h / 2, std::max(0, w - 2 * a), std::max(1, b));
        return;
    }

    const juce::Colour textColour = inTextColour != nullptr ? *inTextColour : findColour(juce::PopupMenu::textColourId);
    const juce::Colour highlightedText = findColour(juce::PopupMenu::highlightedTextColourId);
    const int rx = x + 1;
    const int ry = y + 1;
    const int rw = std::max(0, w - 2);
    const int rh = std::max(0, h - 2);

    if (inHighlighted)
    {
        const int margin = static_cast<int>(w * 0.015);
        const juce::Rectangle<float> highlight(static_cast<float>(rx + margin), static_cast<float>(ry),
                                               static_cast<float>(std::max(0, rw - 2 * margin)),
                                               static_cast<float>(rh));
        ioGraphics.setColour(findColour(juce::PopupMenu::highlightedBackgroundColourId));
        const float corner = GetConstant("popupmenu-rounded-corner-size");
        if (corner <= 0.0f)
            ioGraphics.fillRect(highlight);
        else
            ioGraphics.fillRoundedRectangle(highlight, corner * static_cast<float>(rh));
        ioGraphics.setColour(highlightedText);
    }
    else
        ioGraphics.setColour(textColour);
    if (!inActive)
        ioGraphics.setOpacity(0.3f);

    juce::Font font = getPopupMenuFont();
    font.setHeight(static_cast<float>(h) * 0.71428573f);
    ioGraphics.setFont(font);

    const int quarter = rh / 4;
    const int column = std::min(rw, 5 * rh / 4);
    const juce::Rectangle<float> iconArea(static_cast<float>(rx + quarter), static_cast<float>(ry + quarter),
                                          static_cast<float>(std::max(0, column - 2 * quarter)),
                                          static_cast<float>(std::max(0, rh - 2 * quarter)));
    const juce::Colour iconColour = inHighlighted ? highlightedText : textColour;
    if (inIcon != nullptr)
    {
        const std::unique_ptr<juce::Drawable> copy = inIcon->createCopy();
        if (auto* text = dynamic_cast<juce::DrawableText*>(copy.get()))
        {
            const float side = std::max(0.0f, iconArea.getWidth());
            const juce::Rectangle<float> square(
                iconArea.getX(), iconArea.getY() + (iconArea.getHeight() - iconArea.getWidth()) / 2.0f, side, side);
            text->setColour(iconColour);
            text->setBoundingBox(juce::Parallelogram<float>(square));
            text->setFontHeight(side);
            text->drawWithin(ioGraphics, square, juce::RectanglePlacement::centred, 1.0f);
        }
        else
        {
            copy->replaceColour(juce::Colours::black, iconColour);
            copy->drawWithin(ioGraphics, iconArea,
                             juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize, 1.0f);
        }
    }
    else if (inTicked)
    {
        const std::string tickGlyph = GetString("popupmenu-tick-icon");
        if (!tickGlyph.empty())
        {
            juce::Font glyphFont = GetGlyphFont();
            glyphFont.setHeight(font.getHeight());
            ioGraphics.setFont(glyphFont);
            ioGraphics.drawFittedText(ToJuceText(tickGlyph), iconArea.toNearestInt(), juce::Justification::centredLeft,
                                      1);
            ioGraphics.setFont(font);
        }
        else
        {
            const juce::Path tick = getTickShape(1.0f);
            ioGraphics.fillPath(tick, tick.getTransformToScaleToFit(iconArea, true));
        }
    }

    const int textX = rx + column;
    int textW = rw - column;
    if (inHasSubMenu)
    {
        const std::string subMenuGlyph = GetString("popupmenu-submenu-icon");
        if (!subMenuGlyph.empty())
        {
            juce::Font glyphFont = GetGlyphFont();
            glyphFont.setHeight(font.getHeight());
            ioGraphics.setFont(glyphFont);
            ioGraphics.drawFittedText(ToJuceText(subMenuGlyph), textX, ry, std::max(0, juce::roundToInt(0.97 * textW)),
                                      rh, juce::Justification::centredRight, 1);
            ioGraphics.setFont(font);
        }
        else
        {
            const float ascent = getPopupMenuFont().getAscent();
            const int arrowWidth = std::min(textW, static_cast<int>(0.6f * ascent));
            const auto x0 = static_cast<float>(rx + rw - arrowWidth);
            const auto centreY = static_cast<float>(ry + rh / 2);
            juce::Path arrow;
            arrow.addTriangle(x0, centreY - 0.3f * ascent, x0, centreY + 0.3f * ascent, x0 + 0.36f * ascent, centreY);
            ioGraphics.fillPath(arrow);
            textW -= arrowWidth;
        }
    }

    const int textWidth = textW - std::min(3, textW);
    ioGraphics.drawFittedText(inText, textX, ry, textWidth, rh, juce::Justification::centredLeft, 1);
    if (inShortcut.isNotEmpty())
    {
        juce::Font shortcutFont = font;
        shortcutFont.setHeight(font.getHeight() * 0.75f);
        shortcutFont.setHorizontalScale(0.95f);
        ioGraphics.setFont(shortcutFont);
        ioGraphics.drawText(inShortcut, textX, ry, textWidth, rh, juce::Justification::centredRight, true);
    }
}

juce::Font BaseLookAndFeel::getPopupMenuFont()
{
    return mFont;
}

void BaseLookAndFeel::drawMenuBarBackground(juce::Graphics& ioGraphics, int, int, bool, juce::MenuBarComponent&)
{
    ioGraphics.fillAll(juce::Colour(0xFF1C1C1C));
}

// The shared look-and-feel.

ALookAndFeel::ALookAndFeel() : BaseLookAndFeel(std::string()) {}

ALookAndFeel::ALookAndFeel(LocalInstance) : BaseLookAndFeel(std::string()), mOwnsSkinTables(false) {}

ALookAndFeel::~ALookAndFeel()
{
    if (!mOwnsSkinTables)
        return;
    // One singleton's lock at a time.
    CSingleton<AColour>::DestroyInstance();
    CSingleton<AFont>::DestroyInstance();
}

bool ALookAndFeel::InitFromXML(const XmlNode* inNode, const DeclarativeUI::BasicShared& inShared)
{
    BaseLookAndFeel::InitFromXML(inNode, inShared,
                                 [](const std::string& inName, juce::Colour inColour)
                                 { CSingleton<AColour>::GetInstance().SetColour(inName, inColour); });
    const AColour& colours = CSingleton<AColour>::GetInstance();
    for (const ColourTableEntry& entry : GetColourTable())
    {
        const juce::Colour colour = colours.GetColour(entry.mName);
        for (const int colourId : entry.mColourIds)
            setColour(colourId, colour);
    }
    return true;
}

} // namespace Velmora::JuceVelmoraLib
