#include "jucevelmoralib/src/widgets/sliders/views/SlidingKnob.h"

#include "jucevelmoralib/src/declarative/AttributeTable.h"
#include "jucevelmoralib/src/declarative/SShared.h"

#include "basictools/CException.h"

#undef VELMORA_FILE
#define VELMORA_FILE "jucevelmoralib/src/widgets/sliders/views/SlidingKnob.cpp"

namespace Velmora::DeclarativeUI {

SlidingKnob::ThumbPosition SlidingKnob::ParseThumbPosition(std::string_view inText, std::string_view inSliderName)
{
    if (inText == "standard")
        return ThumbPosition::Standard;
    if (inText == "centered")
        return ThumbPosition::Centered;
    if (inText == "left")
        return ThumbPosition::Left;
    if (inText == "right")
        return ThumbPosition::Right;
    VELMORA_THROW_FILE(std::string(inSliderName) + ": thumb-position unknown: '" + std::string(inText) + "'.");
}

namespace {

const JuceVelmoraLib::AttributeTable<SlidingKnob>& SlidingRows()
{
    using K = SlidingKnob;
    using JuceVelmoraLib::AttributeParse;
    static const JuceVelmoraLib::AttributeTable<K> table{
        {"thumb-angle", &K::mThumbAngle, AttributeParse::Number, 0.15707963f,
         JuceVelmoraLib::AttributeRowFlags::KeepWhenAbsent},
        {"thumb-position", &K::mThumbPosition,
         JuceVelmoraLib::AttributeTextParser<K::ThumbPosition>{
             [](const std::string& inText, const std::string& inName, std::string_view)
             { return K::ParseThumbPosition(inText, inName); }},
         K::ThumbPosition::Standard},
    };
    return table;
}

} // namespace

void SlidingKnob::SetSpecificAttributes(const rapidxml::xml_node<>& inNode, SShared& ioShared)
{
    SoftKnob::SetSpecificAttributes(inNode, ioShared);
    const std::string name = getName().toStdString();
    if (mBipolar)
        VELMORA_THROW_FILE(name + ": SlidingKnob can't be bipolar.");
    SlidingRows().Read(JuceVelmoraLib::AttributeReader(inNode, ioShared), *this, name);
}

const SlidingKnob::AttributesMap& SlidingKnob::GetAttributesMap() const
{
    static const AttributesMap sMap = [this]
    {
        AttributesMap map("slidingknob", this->SoftKnob::GetAttributesMap());
        SlidingRows().EnterInto(map);
        return map;
    }();
    return sMap;
}

float SlidingKnob::ThumbLength() const
{
    // Angles that close to nothing give no thumb rather than a division by zero.
    const float range = mAngle + mLeftAngle;
    return range != 0.0f ? mThumbAngle / range : 0.0f;
}

float SlidingKnob::ThumbStart(float inValue) const
{
    const float l = ThumbLength();
    switch (mThumbPosition)
    {
    case ThumbPosition::Standard:
        return inValue - l * inValue;
    case ThumbPosition::Centered:
        return inValue - l / 2.0f;
    case ThumbPosition::Left:
        return inValue - l;
    case ThumbPosition::Right:
        return inValue;
    }
    return 0.0f;
}

void SlidingKnob::Paint(juce::Graphics& ioGraphics)
{
    const float v = ToSliderValue(GetParamController(PaintedParamId()).GetValue());
    const ADrawable& drawable = GetNormalDrawable();
    PaintArc(ioGraphics, {drawable.GetBackground().GetColour(), true, true, 0.0f, 1.0f, 1.0f, mRingThickness});
    PaintArc(ioGraphics,
             {drawable.GetForeground().GetColour(), true, true, ThumbStart(v), ThumbLength(), 1.0f, mRingThickness});
    if (const juce::Colour overlay = LearnOverlayColour(); overlay.getAlpha() != 0)
        PaintArc(ioGraphics, {overlay, true, true, 0.0f, 1.0f, 1.0f, mRingThickness});
}

} // namespace Velmora::DeclarativeUI
