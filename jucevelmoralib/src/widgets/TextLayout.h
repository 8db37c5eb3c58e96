#pragma once

// "text-layout": rich text of the GUI description (runs of text, line breaks and live parameter
// values, each with its own colour, font and height) laid out in the component's text area and
// drawn over its background. Refreshed on every layout and every change of a bound parameter.
// Message thread only.

#include "jucevelmoralib/src/declarative/IViewControlled.h"
#include "jucevelmoralib/src/declarative/SmartComponent.h"

#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace Velmora::DeclarativeUI {
class SShared;
}

namespace Velmora::JuceVelmoraLib {

class TextLayout : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    struct AttributedString
    {
        // The literal text, or the index of the run's parameter in the widget's list.
        std::variant<std::string, uint32_t> mContent;
        std::optional<juce::Colour> mColour;
        std::optional<juce::Font> mFont;
        std::optional<float> mFontHeight;
    };

    TextLayout(const std::string& inName, DeclarativeUI::IParameterControllerGenerator* inGenerator,
               const std::vector<uint32_t>& inParamIds, std::vector<AttributedString> inRuns);

    // Every "content" child, parsed in document order; build errors throw.
    static std::unique_ptr<TextLayout> Create(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                              DeclarativeUI::SShared& ioShared);
    // The runs of one "content" element; parameter ids are appended to ioParamIds.
    static void GetAttributedStringFromXML(const rapidxml::xml_node<>& inContent, DeclarativeUI::SShared& ioShared,
                                           std::vector<AttributedString>& ioRuns, std::vector<uint32_t>& ioParamIds);
    // Character data as it is shown: source newlines never break lines.
    static std::string ProcessCharacterData(const std::string& inText);

    void InitAfterBuild() override { UpdateAfterChildrenLoading(); }
    void UpdateAfterChildrenLoading();
    void LayoutChildren() override;
    void PaintBackground(juce::Graphics& ioGraphics) override;
    void OnParamChanged(uint32_t inParamId) override;

    void UpdateTextLayout();
    const std::vector<AttributedString>& GetRuns() const noexcept { return mAttributedStrings; }
    const juce::TextLayout& GetLayout() const noexcept { return mLayout; }
    // The attributed string of the last layout.
    const juce::AttributedString& GetLaidOutString() const noexcept { return mString; }

private:
    static void RecursiveParseXML(const rapidxml::xml_node<>& inNode, DeclarativeUI::SShared& ioShared,
                                  const AttributedString& inInherited, std::vector<AttributedString>& ioRuns,
                                  std::vector<uint32_t>& ioParamIds);
    juce::Rectangle<float> TextArea() const;

    std::vector<AttributedString> mAttributedStrings;
    juce::TextLayout mLayout;
    juce::AttributedString mString;
};

} // namespace Velmora::JuceVelmoraLib
