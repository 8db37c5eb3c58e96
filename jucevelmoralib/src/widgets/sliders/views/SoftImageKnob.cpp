#include "jucevelmoralib/src/widgets/sliders/views/SoftImageKnob.h"

#include "jucevelmoralib/src/core/Utils/XMLUtils.h"
#include "jucevelmoralib/src/declarative/AColour.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/widgets/WidgetAttributeReader.h"

#include "basictools/CException.h"

#include <string_view>

#undef VELMORA_FILE
#define VELMORA_FILE "jucevelmoralib/src/widgets/sliders/views/SoftImageKnob.cpp"

namespace Velmora::DeclarativeUI {

void SoftImageKnob::SetSpecificAttributes(const rapidxml::xml_node<>& inNode, SShared& ioShared)
{
    SoftKnob::SetSpecificAttributes(inNode, ioShared);
    RegisterSlot("SetBgImageColor", e_void_string,
                 std::function<void(const std::string&)>(
                     [this](const std::string& inText)
                     {
                         mBgImageColour = ColourFromSlotText(inText);
                         repaint();
                     }));
    RegisterSlot("SetSpanHoverImageColor", e_void_string,
                 std::function<void(const std::string&)>(
                     [this](const std::string& inText)
                     {
                         mSpanHoverImageColour = ColourFromSlotText(inText);
                         if (mPointerZone == PointerZone::Ring)
                             repaint();
                     }));
    const JuceVelmoraLib::WidgetAttributeReader read(inNode, ioShared);
    const auto* style = read.GetStyle();
    const auto colour = [&](std::string_view inName, juce::Colour inDefault)
    { return read.Colour(inName).value_or(inDefault); };
    const std::string name = getName().toStdString();
    const auto image = [&](const char* inAttribute, const std::string& inPath)
    {
        if (!SetImageAttribute(inAttribute, inPath, false))
            VELMORA_THROW_FILE(std::string("Can't find ") + inAttribute + " " + inPath + " for component " + name);
    };

    mBgImageColour = colour("bg-image-color", mBgImageColour);
    const std::string centre = read.Text("center-image");
    if (!centre.empty())
        image("center-image", centre);
    const std::string hover = read.Text("center-hover-image");
    if (hover.empty() && !centre.empty())
        SetImageAttribute("center-hover-image", centre, false);
    else
        image("center-hover-image", hover);
    if (const std::string span = read.Text("span-hover-image"); !span.empty())
        image("span-hover-image", span);

    const auto number = [&](std::string_view inName, float inDefault) { return read.Number(inName, inDefault); };
    const auto hasRelative = [](const rapidxml::xml_node<>* inElement)
    {
        for (const auto* attribute = inElement != nullptr ? inElement->first_attribute() : nullptr;
             attribute != nullptr; attribute = attribute->next_attribute())
            if (xml_tools::NameOf(*attribute).starts_with("center-image-relative-"))
                return true;
        return false;
    };
    mRelativePlacement = hasRelative(&inNode) || hasRelative(style);
    const char* prefix = mRelativePlacement ? "center-image-relative-" : "center-image-";
    const float size = mRelativePlacement ? 1.0f : -1.0f;
    mCenterImageX = number(std::string(prefix) + "x", 0.0f);
    mCenterImageY = number(std::string(prefix) + "y", 0.0f);
    mCenterImageW = number(std::string(prefix) + "w", size);
    mCenterImageH = number(std::string(prefix) + "h", size);
    mSpanHoverImageColour = colour("span-hover-image-color", mSpanHoverImageColour);
}

void SoftImageKnob::UpdateAfterChildrenLoading()
{
    ISlider::UpdateAfterChildrenLoading();
    const juce::Image centre = GetImage("center-image");
    if (!centre.isValid())
        return;
    if (mRelativePlacement)
    {
        mCenterImageX *= static_cast<float>(getWidth());
        mCenterImageW *= static_cast<float>(getWidth());
        mCenterImageY *= static_cast<float>(getHeight());
        mCenterImageH *= static_cast<float>(getHeight());
        return;
    }
    if (mCenterImageW < 0.0f)
        mCenterImageW = static_cast<float>(centre.getWidth());
    if (mCenterImageH < 0.0f)
        mCenterImageH = static_cast<float>(centre.getHeight());
}

juce::Rectangle<float> SoftImageKnob::CenterImageRect() const
{
    // Scaled by the height since the build; before any build the placement is taken as it is.
    const float k =
        static_cast<float>(getHeight()) / static_cast<float>(EffectiveBuildHeight() > 0 ? EffectiveBuildHeight() : 1);
    return {mCenterImageX * k, mCenterImageY * k, mCenterImageW * k, mCenterImageH * k};
}

const SoftImageKnob::AttributesMap& SoftImageKnob::GetAttributesMap() const
{
    static const AttributesMap sMap = [this]
    {
        using K = SoftImageKnob;
        AttributesMap map("softimageknob", this->SoftKnob::GetAttributesMap());
        map.DefImage("center-image").DefImage("center-hover-image").DefImage("span-hover-image");
        map.DefReadWrite<K, juce::Colour>("bg-image-color", &K::mBgImageColour, juce::Colour(kUnset))
            .DefReadWrite<K, juce::Colour>("span-hover-image-color", &K::mSpanHoverImageColour, juce::Colour(kUnset))
            .DefReadWrite<K, float>("center-image-x", &K::mCenterImageX, 0.0f)
            .DefReadWrite<K, float>("center-image-y", &K::mCenterImageY, 0.0f)
            .DefReadWrite<K, float>("center-image-w", &K::mCenterImageW, -1.0f)
            .DefReadWrite<K, float>("center-image-h", &K::mCenterImageH, -1.0f);
        return map;
    }();
    return sMap;
}

void SoftImageKnob::mouseEnter(const juce::MouseEvent& inEvent)
{
    SoftKnob::mouseEnter(inEvent);
    repaint();
}

void SoftImageKnob::mouseExit(const juce::MouseEvent& inEvent)
{
    SoftKnob::mouseExit(inEvent);
    repaint();
}

void SoftImageKnob::PaintBackgroundImage(juce::Graphics& ioGraphics)
{
    const auto draw = [&](const juce::Image& inImage, juce::Colour inColour, bool inFill)
    {
        ioGraphics.setColour(inColour);
        ioGraphics.drawImage(inImage, 0, 0, getWidth(), getHeight(), 0, 0, inImage.getWidth(), inImage.getHeight(),
                             inFill);
    };
    if (const juce::Image background = GetImage("bg-image"); background.isValid())
    {
        draw(background, juce::Colours::white, false);
        if (mBgImageColour.getAlpha() != 0)
            draw(background, mBgImageColour, true);
    }
    if (mPointerZone != PointerZone::Ring)
        return;
    if (const juce::Image span = GetImage("span-hover-image"); span.isValid())
    {
        if (!IsSet(mSpanHoverImageColour))
            draw(span, juce::Colours::white, false);
        else if (mSpanHoverImageColour.getAlpha() != 0)
            draw(span, mSpanHoverImageColour, true);
    }
}

void SoftImageKnob::PaintCenter(juce::Graphics& ioGraphics, bool inHoverLook)
{
    const juce::Colour overlay = LearnOverlayColour();
    if (const juce::Image image = GetImage(inHoverLook ? "center-hover-image" : "center-image"); image.isValid())
    {
        ioGraphics.setColour(juce::Colours::white);
        ioGraphics.drawImage(image, CenterImageRect(), juce::RectanglePlacement::stretchToFit);
        if (overlay.getAlpha() != 0)
        {
            ioGraphics.setColour(overlay);
            ioGraphics.drawImage(image, CenterImageRect(), juce::RectanglePlacement::stretchToFit, true);
        }
    }
    PaintCenterText(ioGraphics);
    PaintCenterValue(ioGraphics, overlay);
}

} // namespace Velmora::DeclarativeUI
