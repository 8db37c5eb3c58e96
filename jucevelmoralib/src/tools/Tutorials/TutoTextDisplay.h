#pragma once

#include "jucevelmoralib/src/declarative/SmartComponent.h"
#include "jucevelmoralib/src/tools/Tutorials/TutorialModel.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace Velmora::DeclarativeUI {
class SShared;
}

namespace Velmora::Tutorials {

struct TutoTextStyle
{
    juce::Font mFont;
    float mFontSize = 26.0f;
    uint32_t mTextColour = 0xFFFFFFFFu;
    float mTextY = 8.0f;
    bool mUppercase = false;
};

// The tutorial list's style of a kind: the text display's, and the block's left offset.
struct TutoListTextStyle : TutoTextStyle
{
    float mTextX = 0.0f;
};

using TutoTextStyles = std::array<TutoTextStyle, kTutoTextKindCount>;
using TutoListTextStyles = std::array<TutoListTextStyle, kTutoTextKindCount>;

// The eleven per-kind styles of a node ("title" ... "above-header" children). A missing required
// attribute throws, located at inSource when one is given (the reading widget's own source), else where
// the UI builder's attribute readers throw.
TutoTextStyles ReadTutoTextStyles(const rapidxml::xml_node<>& inNode, DeclarativeUI::SShared& ioShared,
                                  std::string_view inSource = {});
// The same for the tutorial list, whose styles also require "text-x".
TutoListTextStyles ReadTutoListTextStyles(const rapidxml::xml_node<>& inNode, DeclarativeUI::SShared& ioShared);

// The height of the box of all glyphs (white space included) of a text laid out at a maximum line width;
// 0 for an empty text.
float MeasureTutoText(const juce::Font& inFont, const std::string& inText, float inWidth,
                      juce::Justification inJustification);

// A text block's look from its style: font, size in pixels, justification, colour and letter case.
void ApplyTutoTextLook(DeclarativeUI::SmartComponent& ioBlock, const TutoTextStyle& inStyle, const juce::Font& inFont,
                       float inFontPixels, juce::Justification inJustification);

// A tutorial image names a file below "bitmap/tutorials/"; anything that would leave it gives nothing.
std::optional<std::string> TutorialImagePath(const std::string& inText);

// The text panel of a step: one child per item, stacked, as wide as the panel, which takes the height of
// its content.
class TutoTextDisplay : public DeclarativeUI::SmartComponent
{
public:
    static constexpr std::string_view kTag = "tuto_text_display";

    explicit TutoTextDisplay(const std::string& inName);
    ~TutoTextDisplay() override;

    static std::unique_ptr<TutoTextDisplay> Create(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                                   DeclarativeUI::SShared& ioShared);

    void SetTexts(const std::vector<TutoText>& inTexts);
    // Nothing for an empty list: the previous step's children stay.
    void Rebuild();
    void LayoutChildren() override;

    void SetStyles(const TutoTextStyles& inStyles) { mStyles = inStyles; }
    const TutoTextStyles& GetStyles() const noexcept { return mStyles; }

private:
    std::vector<TutoText> mItems;
    TutoTextStyles mStyles;
    bool mRebuilding = false;
};

} // namespace Velmora::Tutorials
