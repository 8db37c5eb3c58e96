#include "jucevelmoralib/src/widgets/curves/BasicMultiPointEnvelopEditor.h"

#include <algorithm>
#include <cmath>

namespace Velmora::JuceVelmoraLib {

BasicMultiPointEnvelopEditor::BasicMultiPointEnvelopEditor(const std::string& inName,
                                                           DeclarativeUI::IParameterControllerGenerator* inGenerator)
    : SmartComponent(inName),
      IViewControlled(inGenerator, std::vector<uint32_t>(kListSize, kNoParamId), this)
{
}

void BasicMultiPointEnvelopEditor::paint(juce::Graphics& ioGraphics)
{
    SmartComponent::paint(ioGraphics);
    // The count sits after the last bound pair.
    const std::vector<ParamSlot>& slots = GetParamSlots();
    size_t pairs = 0;
    while (2 * pairs + 1 < slots.size() && slots[2 * pairs].mController != nullptr &&
           slots[2 * pairs + 1].mController != nullptr)
        ++pairs;
    if (pairs < 2)
        return;
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    juce::Path line;
    for (size_t i = 0; i < pairs; ++i)
    {
        const float x = std::clamp(slots[2 * i].mController->GetValue(), 0.0f, 1.0f) * w;
        const float y = (1.0f - std::clamp(slots[2 * i + 1].mController->GetValue(), 0.0f, 1.0f)) * h;
        if (i == 0)
            line.startNewSubPath(x, y);
        else
            line.lineTo(x, y);
    }
    ioGraphics.setColour(GetTextColour());
    ioGraphics.strokePath(line, juce::PathStrokeType(1.0f));
}

} // namespace Velmora::JuceVelmoraLib
