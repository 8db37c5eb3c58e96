#include "jucevelmoralib/src/tools/Tutorials/TutoTextDisplay.h"

#include "jucevelmoralib/src/core/Utils/XMLUtils.h"
#include "jucevelmoralib/src/declarative/AColour.h"
#include "jucevelmoralib/src/declarative/AFont.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/text/JuceText.h"

#include "basictools/CException.h"
#include "basictools/CSingleton.h"
#include "basictools/xml_tools.h"

#include <filesystem>
#include <limits>
#include <type_traits>

#undef VELMORA_FILE
#define VELMORA_FILE "jucevelmoralib/src/Tutorials/TutoTextDisplay.cpp"

namespace Velmora::Tutorials {

namespace {

constexpr std::string_view kImageFolder = "bitmap/tutorials/";

void Required(std::string_view inName, const rapidxml::xml_node<>& inNode, const rapidxml::xml_node<>* inStyle,
              std::string_view inSource, int inLine)
{
    if (inSource.empty())
        XMLUtils::RequireAttribute(inName, &inNode, inStyle, {}, VELMORA_LOCATION, __LINE__);
    else
        xml_tools::CheckRequiredAttribute(XMLUtils::GetAttribute(inName, &inNode, inStyle), inSource, inLine, inName,
                                          {});
}

template <class Style>
std::array<Style, kTutoTextKindCount> ReadStyles(const rapidxml::xml_node<>& inNode, DeclarativeUI::SShared& ioShared,
                                                 std::string_view inSource)
{
    std::array<Style, kTutoTextKindCount> styles;
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    for (int32_t kind = 0; kind < kTutoTextKindCount; ++kind)
    {
        const auto* child = inNode.first_node(kTutoTextKindWords[static_cast<size_t>(kind)].data(),
                                              kTutoTextKindWords[static_cast<size_t>(kind)].size());
        if (child == nullptr)
            continue;
        const auto* style = UIBuilderUtils::GetStyleNode(ioShared, child->first_attribute("predefined-style"));
        auto& target = styles[static_cast<size_t>(kind)];
        Required("font", *child, style, inSource, __LINE__);
        target.mFont = CSingleton<JuceVelmoraLib::AFont>::GetInstance().GetFont(
            XMLUtils::GetStringAttribute(ioShared, "font", child, style, ""));
        Required("fontsize", *child, style, inSource, __LINE__);
        target.mFontSize = static_cast<float>(
            XMLUtils::GetIntAttribute("fontsize", child, style, 0, ioShared.GetDoubleConstants(), kMax));
        Required("text-color", *child, style, inSource, __LINE__);
        target.mTextColour = JuceVelmoraLib::AColour::ParseColour(
                                 ioShared, XMLUtils::GetStringAttribute(ioShared, "text-color", child, style, ""))
                                 .getARGB();
        Required("text-y", *child, style, inSource, __LINE__);
        target.mTextY = static_cast<float>(
            XMLUtils::GetIntAttribute("text-y", child, style, 0, ioShared.GetDoubleConstants(), kMax));
        target.mUppercase =
            XMLUtils::GetAttribute<bool>("uppercase", child, style, false, ioShared.GetDoubleConstants());
        if constexpr (std::is_same_v<Style, TutoListTextStyle>)
        {
            Required("text-x", *child, style, inSource, __LINE__);
            target.mTextX = static_cast<float>(
                XMLUtils::GetIntAttribute("text-x", child, style, 0, ioShared.GetDoubleConstants(), kMax));
        }
    }
    return styles;
}

} // namespace

TutoTextStyles ReadTutoTextStyles(const rapidxml::xml_node<>& inNode, DeclarativeUI::SShared& ioShared,
                                  std::string_view inSource)
{
    return ReadStyles<TutoTextStyle>(inNode, ioShared, inSource);
}

TutoListTextStyles ReadTutoListTextStyles(const rapidxml::xml_node<>& inNode, DeclarativeUI::SShared& ioShared)
{
    return ReadStyles<TutoListTextStyle>(inNode, ioShared, {});
}

float MeasureTutoText(const juce::Font& inFont, const std::string& inText, float inWidth,
                      juce::Justification inJustification)
{
    if (inText.empty())
        return 0.0f;
    juce::GlyphArrangement glyphs;
    glyphs.addJustifiedText(inFont, JuceVelmoraLib::ToJuceText(inText), 0.0f, 0.0f, inWidth, inJustification);
    return glyphs.getBoundingBox(0, -1, true).getHeight();
}

void ApplyTutoTextLook(DeclarativeUI::SmartComponent& ioBlock, const TutoTextStyle& inStyle, const juce::Font& inFont,
                       float inFontPixels, juce::Justification inJustification)
{
    ioBlock.SetFont(inFont, false);
    ioBlock.SetFontSize(inFontPixels);
    auto& text = ioBlock.GetTextPart();
    text.SetJustification(inJustification.getFlags());
    ioBlock.SetTextColour(juce::Colour(inStyle.mTextColour));
    text.SetLetterCase(inStyle.mUppercase ? JuceVelmoraLib::TextDrawable::kUpperCase
                                          : JuceVelmoraLib::TextDrawable::kNoCase);
}

std::optional<std::string> TutorialImagePath(const std::string& inText)
{
    const std::filesystem::path relative(inText);
    if (inText.empty() || relative.is_absolute() || relative.has_root_name())
        return std::nullopt;
    for (const auto& part : relative)
        if (part == "..")
            return std::nullopt;
    return std::string(kImageFolder) + inText;
}

TutoTextDisplay::TutoTextDisplay(const std::string& inName) : SmartComponent(inName) {}

TutoTextDisplay::~TutoTextDisplay() = default;

std::unique_ptr<TutoTextDisplay> TutoTextDisplay::Create(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                                         DeclarativeUI::SShared& ioShared)
{
    auto display = std::make_unique<TutoTextDisplay>(inName);
    display->mStyles = ReadTutoTextStyles(inNode, ioShared, VELMORA_LOCATION);
    return display;
}

void TutoTextDisplay::SetTexts(const std::vector<TutoText>& inTexts)
{
    mItems = inTexts;
    Rebuild();
}

void TutoTextDisplay::LayoutChildren()
{
    Rebuild();
}

void TutoTextDisplay::Rebuild()
{
    if (mItems.empty() || mRebuilding)
        return;
    // Taking the content's height lays the display out again.
    const juce::ScopedValueSetter<bool> rebuilding(mRebuilding, true);
    for (const auto& entry : GetChildEntries())
        removeChildComponent(entry.mChild.get());
    ClearChildEntries();
    const float scale = GetScale();
    const int width = getWidth();
    int y = 0;
    for (size_t index = 0; index < mItems.size(); ++index)
    {
        const TutoText& item = mItems[index];
        const auto kind = static_cast<size_t>(item.mKind);
        const std::string_view word = kind < kTutoTextKindWords.size() ? kTutoTextKindWords[kind] : "body";
        auto child =
            std::make_unique<SmartComponent>("TutoTextDisplay_" + std::string(word) + "_" + std::to_string(index));
        int advance = 0;
        if (item.mKind == TutoTextKind::Image)
        {
            int imageWidth = 0;
            int imageHeight = 0;
            if (const auto path = TutorialImagePath(item.mText))
                if (child->SetImageAttribute("bg-image", *path, false))
                    child->GetImageSize("bg-image", imageWidth, imageHeight);
            // An unreadable picture reports no width: no height rather than a division by zero.
            const int height = imageWidth > 0
                                   ? static_cast<int>(static_cast<float>(imageHeight) * static_cast<float>(width) /
                                                      static_cast<float>(imageWidth))
                                   : 0;
            child->setBounds(0, y, width, height);
            advance = height;
        }
        else
        {
            const TutoTextStyle& style = mStyles[std::min(kind, mStyles.size() - 1)];
            child->SetText(item.mText);
            const juce::Font font = style.mFont.withPointHeight(style.mFontSize * scale);
            const juce::String text = JuceVelmoraLib::ToJuceText(item.mText);
            const int height =
                static_cast<int>(MeasureTutoText(font, (style.mUppercase ? text.toUpperCase() : text).toStdString(),
                                                 static_cast<float>(width), juce::Justification(64)));
            child->setBounds(0, y, width, height);
            ApplyTutoTextLook(*child, style, font, style.mFontSize * scale, juce::Justification(64));
            child->GetTextPart().SetLayoutMode(JuceVelmoraLib::TextDrawable::kMultiline);
            advance = height + static_cast<int>(style.mTextY * scale);
        }
        child->setVisible(true);
        addAndMakeVisible(child.get());
        y += advance;
        AddSmartChild(std::move(child));
    }
    setSize(getWidth(), y);
}

} // namespace Velmora::Tutorials
