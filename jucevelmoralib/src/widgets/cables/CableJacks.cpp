#include "jucevelmoralib/src/widgets/cables/CableJacks.h"

#include "jucevelmoralib/src/declarative/ParametersAttributes.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/widgets/WidgetAttributeReader.h"
#include "jucevelmoralib/src/widgets/effects/EffectScreenWidgets.h"

#include "basictools/CException.h"

#include <algorithm>

#undef VELMORA_FILE
#define VELMORA_FILE "jucevelmoralib/src/widgets/cables/CableJacks.cpp"

namespace Velmora::DeclarativeUI {

CableInput::CableInput(const std::string& inName, uint32_t inParamId, int inNoneIndex, int inBypassIndex)
    : SmartComponent(inName), mParamId(inParamId), mNoneIndex(inNoneIndex), mBypassIndex(inBypassIndex)
{
}

CableOutput::CableOutput(const std::string& inName, std::string inTarget, juce::Colour inCableColour)
    : SmartComponent(inName), mTarget(std::move(inTarget)), mCableColour(inCableColour)
{
}

void IStackableCableIO::PaintRing(juce::Graphics& ioGraphics, const juce::Component& inJack,
                                  juce::Colour inColour) const
{
    if (!mHighlighted)
        return;
    const int d = std::min(inJack.getWidth(), inJack.getHeight());
    const auto side = 2.0f * static_cast<float>(d) / 3.0f;
    const float x = static_cast<float>(inJack.getWidth() / 2) - static_cast<float>(d) / 3.0f;
    const float y = static_cast<float>(inJack.getHeight() / 2) - static_cast<float>(d) / 3.0f;
    ioGraphics.setColour(mHovered ? inColour.interpolatedWith(juce::Colours::white, 0.4f) : inColour);
    ioGraphics.drawEllipse(x, y, side, side, (mHovered ? 0.12f : 0.08f) * static_cast<float>(d));
}

namespace {

template <class Jack> void RegisterHighlightSlot(Jack& ioJack)
{
    ioJack.RegisterSlot("SetHighlightColor", e_void_string,
                        std::function<void(const std::string&)>(
                            [&ioJack](const std::string& inText)
                            {
                                ioJack.mHighlightColour = ColourFromSlotText(inText);
                                ioJack.repaint();
                            }));
}

} // namespace

StackableCableInput::StackableCableInput(const std::string& inName, uint32_t inParamId, uint32_t inSecondParamId,
                                         int inNoneIndex, int inBypassIndex)
    : CableInput(inName, inParamId, inNoneIndex, inBypassIndex), mSecondParamId(inSecondParamId)
{
}

int StackableCableInput::AddCable()
{
    mFree = false;
    return 0;
}

void StackableCableInput::PaintBackground(juce::Graphics& ioGraphics)
{
    PaintRing(ioGraphics, *this, mHighlightColour);
}

bool StackableCableInput::RegisterSlotImpl(const std::string& inName)
{
    if (inName != "SetHighlightColor")
        return CableInput::RegisterSlotImpl(inName);
    RegisterHighlightSlot(*this);
    return true;
}

StackableCableOutput::StackableCableOutput(const std::string& inName, std::string inTarget, int inStackMax)
    : CableOutput(inName, std::move(inTarget), juce::Colour()), mStackMax(inStackMax)
{
}

void StackableCableOutput::PaintBackground(juce::Graphics& ioGraphics)
{
    PaintRing(ioGraphics, *this, mHighlightColour);
}

bool StackableCableOutput::RegisterSlotImpl(const std::string& inName)
{
    if (inName != "SetHighlightColor")
        return CableOutput::RegisterSlotImpl(inName);
    RegisterHighlightSlot(*this);
    return true;
}

std::unique_ptr<SmartComponent> CreateCableJack(const rapidxml::xml_node<>& inNode, std::string_view inTag,
                                                const std::string& inName, SShared& ioShared)
{
    const bool stackable = inTag.rfind("stackable_", 0) == 0;
    const std::string_view kind = stackable ? inTag.substr(10) : inTag;
    if (kind != "cableinput" && kind != "cableoutput")
        return nullptr;
    const JuceVelmoraLib::WidgetAttributeReader read(inNode, ioShared);
    if (kind == "cableinput")
    {
        const auto ids = DeclaredParamIds(ReadParametersAttributes(inNode, inName, ioShared, "param"));
        if (ids.empty() || (stackable && ids.size() < 2))
            VELMORA_THROW_FILE("[CableInput] " + inName + ": needs " + (stackable ? "two parameters" : "a parameter"));
        // Lenient decimal integers, as atoi reads them.
        const int none = read.AtoNumber<int>("none-index", -1);
        const int bypass = read.AtoNumber<int>("bypass-index", -1);
        if (!stackable)
            return std::make_unique<CableInput>(inName, ids[0], none, bypass);
        auto jack = std::make_unique<StackableCableInput>(inName, ids[0], ids[1], none, bypass);
        jack->mHighlightColour = read.Colour("highlight-color").value_or(jack->mHighlightColour);
        return jack;
    }
    const auto* target = JuceVelmoraLib::AttributeReader(&inNode, ioShared, false).Find("out-target");
    if (target == nullptr)
        VELMORA_THROW_FILE("[CableOutput] " + inName + ": out-target is required");
    const std::string resolved = ioShared.BasicShared::SubstituteConstants(target->value());
    const juce::Colour colour = read.Colour("cable-color").value_or(juce::Colour());
    if (!stackable)
        return std::make_unique<CableOutput>(inName, resolved, colour);
    auto jack =
        std::make_unique<StackableCableOutput>(inName, resolved, static_cast<int>(read.Number("stack-max", 1.0f)));
    jack->mCableColour = colour;
    jack->mHighlightColour = read.Colour("highlight-color").value_or(jack->mHighlightColour);
    return jack;
}

} // namespace Velmora::DeclarativeUI
