#include "jucevelmoralib/src/widgets/TextLayout.h"

#include "jucevelmoralib/src/core/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelmoralib/src/core/Utils/XMLUtils.h"
#include "jucevelmoralib/src/declarative/AColour.h"
#include "jucevelmoralib/src/declarative/AFont.h"
#include "jucevelmoralib/src/declarative/AttributeReader.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/text/JuceText.h"

#include "basictools/CException.h"
#include "basictools/CSingleton.h"
#include "basictools/xml_tools.h"

#undef VELMORA_FILE
#define VELMORA_FILE "jucevelmoralib/src/widgets/TextLayout.cpp"

namespace Velmora::JuceVelmoraLib {

namespace {

constexpr std::string_view kSource = VELMORA_LOCATION;

bool IsWhite(char inCharacter)
{
    return inCharacter == ' ' || inCharacter == '\t' || inCharacter == '\n' || inCharacter == '\v' ||
           inCharacter == '\f' || inCharacter == '\r';
}

} // namespace

TextLayout::TextLayout(const std::string& inName, DeclarativeUI::IParameterControllerGenerator* inGenerator,
                       const std::vector<uint32_t>& inParamIds, std::vector<AttributedString> inRuns)
    : SmartComponent(inName), IViewControlled(inGenerator, inParamIds, this), mAttributedStrings(std::move(inRuns))
{
}

std::string TextLayout::ProcessCharacterData(const std::string& inText)
{
    if (inText.find('\n') == std::string::npos)
        return inText;
    const size_t spaces = inText.find_first_not_of(' ');
    std::string result = inText.substr(0, spaces == std::string::npos ? inText.size() : spaces);
    std::string rest = spaces == std::string::npos ? std::string() : inText.substr(spaces);
    if (!rest.empty() && rest.front() == '\n')
        rest.erase(0, 1);
    size_t begin = 0;
    while (begin <= rest.size())
    {
        const size_t end = std::min(rest.find('\n', begin), rest.size());
        size_t first = begin;
        while (first < end && IsWhite(rest[first]))
            ++first;
        result.append(rest, first, end - first);
        begin = end + 1;
    }
    return result;
}

void TextLayout::RecursiveParseXML(const rapidxml::xml_node<>& inNode, DeclarativeUI::SShared& ioShared,
                                   const AttributedString& inInherited, std::vector<AttributedString>& ioRuns,
                                   std::vector<uint32_t>& ioParamIds)
{
    const auto element = [&](const rapidxml::xml_node<>& inChild)
    {
        const std::string name(xml_tools::NameOf(inChild));
        if (name == "br" || name == "param")
        {
            if (const auto* inner = inChild.first_node())
            {
                const std::string found = inner->type() == rapidxml::node_element
                                              ? std::string(xml_tools::NameOf(*inner))
                                              : std::string(inner->value(), inner->value_size());
                throw CException("[TextLayout] node <" + name + "> can't have child nodes ! (Found " + found + ")",
                                 std::string(kSource), 137);
            }
            AttributedString run = inInherited;
            if (name == "br")
                run.mContent = std::string("\n");
            else
            {
                const auto& attribute = XMLUtils::RequireAttribute("param", &inChild, nullptr);
                bool internal = false;
                const uint32_t id = ioShared.ResolveParamId("TextLayout", xml_tools::ValueOf(attribute), internal);
                run.mContent = static_cast<uint32_t>(ioParamIds.size());
                ioParamIds.push_back(id);
            }
            ioRuns.push_back(std::move(run));
            return;
        }
        if (name == "font")
        {
            const auto read = AttributeReader::StyleNamedByStyle(inChild, ioShared);
            AttributedString changed = inInherited;
            if (const auto* colour = read.Find("text-color"))
                changed.mColour = AColour::GetColourFromAttribute(colour, ioShared);
            if (read.Has("font"))
                changed.mFont = CSingleton<AFont>::GetInstance().GetFont(read.Text("font"));
            if (read.Has("fontsize"))
                changed.mFontHeight = read.Number("fontsize", 0.0f);
            RecursiveParseXML(inChild, ioShared, changed, ioRuns, ioParamIds);
            return;
        }
        throw CException("[TextLayout] found unknown node <" + name + "> !", std::string(kSource), 180);
    };
    // Text between the elements keeps its place among them, loops and conditions included.
    UIBuilderUtils::ForEachNode(
        inNode, ioShared, {},
        [&](const rapidxml::xml_node<>& inChild)
        {
            if (inChild.type() == rapidxml::node_element)
            {
                element(inChild);
                return;
            }
            AttributedString run = inInherited;
            run.mContent = ioShared.BasicShared::SubstituteConstants(
                ProcessCharacterData(std::string(inChild.value(), inChild.value_size())));
            ioRuns.push_back(std::move(run));
        },
        UIBuilderUtils::VisitCharacterData);
}

void TextLayout::GetAttributedStringFromXML(const rapidxml::xml_node<>& inContent, DeclarativeUI::SShared& ioShared,
                                            std::vector<AttributedString>& ioRuns, std::vector<uint32_t>& ioParamIds)
{
    RecursiveParseXML(inContent, ioShared, AttributedString{std::string(), {}, {}, {}}, ioRuns, ioParamIds);
}

std::unique_ptr<TextLayout> TextLayout::Create(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                               DeclarativeUI::SShared& ioShared)
{
    std::vector<AttributedString> runs;
    std::vector<uint32_t> params;
    UIBuilderUtils::ForEachNode(inNode, ioShared, "content",
                                [&](const rapidxml::xml_node<>& inContent)
                                { GetAttributedStringFromXML(inContent, ioShared, runs, params); });
    return std::make_unique<TextLayout>(inName, ioShared.GetParameterControllerGenerator(), params, std::move(runs));
}

void TextLayout::UpdateAfterChildrenLoading()
{
    // The drawable's own text never shows under the rich text.
    SetTextDisplayed(false);
    UpdateTextLayout();
}

void TextLayout::LayoutChildren()
{
    SmartComponent::LayoutChildren();
    UpdateTextLayout();
}

void TextLayout::OnParamChanged(uint32_t /*inParamId*/)
{
    UpdateTextLayout();
    RepaintPaintArea();
}

juce::Rectangle<float> TextLayout::TextArea() const
{
    // An empty rectangle stays empty: the text is not moved into the component's bounds.
    return GetTextPart().GetPixelBounds();
}

void TextLayout::UpdateTextLayout()
{
    const TextDrawable& part = GetTextPart();
    const juce::Colour defaultColour = part.GetColour();
    const juce::Font defaultFont = part.GetScaledFont();
    const float defaultPoints = defaultFont.getHeightInPoints();
    const float scale = GetScale();
    mString = juce::AttributedString();
    mString.setLineSpacing(0.0f);
    mString.setWordWrap(juce::AttributedString::byWord);
    mString.setReadingDirection(juce::AttributedString::natural);
    for (const AttributedString& run : mAttributedStrings)
    {
        juce::Font font = run.mFont.value_or(defaultFont);
        font = font.withPointHeight(run.mFontHeight ? *run.mFontHeight * scale : defaultPoints);
        std::string text;
        if (const auto* literal = std::get_if<std::string>(&run.mContent))
            text = *literal;
        else
        {
            const auto index = static_cast<size_t>(std::get<uint32_t>(run.mContent));
            if (index < GetParamSlots().size())
            {
                DeclarativeUI::IParameterController& controller = GetParamControllerAt(index);
                if (controller.IsDataParam())
                {
                    const auto data = controller.GetDataValue();
                    text.assign(static_cast<const char*>(data.mData), data.mSize);
                }
                else
                    text = controller.GetValueText();
            }
        }
        mString.append(DeclarativeUI::ToJuceText(text), font, run.mColour.value_or(defaultColour));
    }
    mString.setJustification(juce::Justification(part.GetJustification()));
    const juce::Rectangle<float> area = TextArea();
    mLayout.createLayout(mString, area.getWidth(), area.getHeight());
}

void TextLayout::PaintBackground(juce::Graphics& ioGraphics)
{
    SmartComponent::PaintBackground(ioGraphics);
    mLayout.draw(ioGraphics, TextArea());
}

} // namespace Velmora::JuceVelmoraLib
