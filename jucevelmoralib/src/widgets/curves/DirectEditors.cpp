#include "jucevelmoralib/src/widgets/curves/DirectEditors.h"

#include "jucevelmoralib/src/declarative/AttributeValue.h"
#include "jucevelmoralib/src/declarative/AttributesMap.h"
#include "jucevelmoralib/src/widgets/WidgetAttributeReader.h"
#include "jucevelmoralib/src/widgets/curves/CurveScreens.h"
#include "jucevelmoralib/src/widgets/curves/EnvelopeEditor.h"
#include "jucevelmoralib/src/widgets/curves/Histogram.h"
#include "jucevelmoralib/src/widgets/curves/MatrixLine.h"
#include "jucevelmoralib/src/widgets/curves/ModulationCurve.h"
#include "jucevelmoralib/src/widgets/curves/StepSequencer.h"
#include "jucevelmoralib/src/widgets/curves/VocalFilter.h"
#include "jucevelmoralib/src/widgets/curves/XYPad.h"

#include "basictools/CException.h"

#include <cstdlib>

#undef VELMORA_FILE
#define VELMORA_FILE "jucevelmoralib/src/widgets/curves/DirectEditors.cpp"

namespace Velmora::DeclarativeUI {

using namespace JuceVelmoraLib;

std::unique_ptr<SmartComponent> CreateDirectEditorWidget(const rapidxml::xml_node<>& inNode, std::string_view inTag,
                                                         const std::string& inName,
                                                         IMidiAssignmentManager* inMidiManager, SShared& ioShared)
{
    if (inTag == "envelopeeditor")
        return EnvelopeEditor::Create(inNode, inName, ioShared);
    if (inTag == "step-sequencer")
        return StepSequencer::Create(inNode, inName, inMidiManager, ioShared);
    if (inTag == "modulation-curve")
        return ModulationCurve::Create(inNode, inName, ioShared);
    if (inTag == "ribbon")
        return Ribbon::Create(inNode, inName, ioShared);
    if (inTag == "xypad")
        return XYPad::Create(inNode, inName, ioShared);
    if (inTag == "xyparameterpin")
        return XYParameterPin::Create(inNode, inName, ioShared);
    if (inTag == "vocalfilter")
        return VocalFilterComponentXY::Create(inNode, inName, ioShared);
    if (inTag == "envelopemixer")
        return EnvelopeMixer::Create(inNode, inName, ioShared);
    if (inTag == "matrixline")
        return MatrixLine::Create(inNode, inName, inMidiManager, ioShared);
    if (inTag == "matrixhighlight")
        return MatrixHighlight::Create(inNode, inName, ioShared);
    if (inTag == "histogram")
        return Histogram::Create(inNode, inName, ioShared);
    if (inTag == "voicemodulator")
        return VoiceModulator::Create(inNode, inName, ioShared);
    if (inTag == "reverb-screen")
        return ReverbScreen::CreateReverbScreen(inNode, inName, ioShared);
    if (inTag == "graduation")
        return GraduationComponent::Create(inNode, inName, ioShared);
    if (inTag == "distortion-screen")
        return DistortionScreen::Create(inNode, inName, ioShared);
    return nullptr;
}

} // namespace Velmora::DeclarativeUI

namespace Velmora::JuceVelmoraLib::DirectEditing {

DeclarativeUI::IParameterController* ControllerAt(DeclarativeUI::IViewControlled& ioView, size_t inIndex)
{
    const auto& slots = ioView.GetParamSlots();
    return inIndex < slots.size() ? slots[inIndex].mController.get() : nullptr;
}

void BeginEdits(DeclarativeUI::IViewControlled& ioView, const std::vector<size_t>& inPositions)
{
    for (size_t position : inPositions)
        if (auto* controller = ControllerAt(ioView, position))
            controller->BeginEdit();
}

void EndEdits(DeclarativeUI::IViewControlled& ioView, const std::vector<size_t>& inPositions)
{
    for (size_t position : inPositions)
        if (auto* controller = ControllerAt(ioView, position))
            controller->EndEdit();
}

float ValueAt(DeclarativeUI::IViewControlled& ioView, size_t inIndex)
{
    const auto* controller = ControllerAt(ioView, inIndex);
    return controller != nullptr ? controller->GetValue() : 0.0f;
}

uint32_t IdAt(const DeclarativeUI::IViewControlled& inView, size_t inIndex)
{
    const auto& slots = inView.GetParamSlots();
    return inIndex < slots.size() ? slots[inIndex].mParamId : DeclarativeUI::IViewControlled::kNoParamId;
}

void RequireParamCount(const DeclarativeUI::SParameterAttribute& inParams, size_t inCount, std::string_view inWidget,
                       const std::string& inName)
{
    if (inParams.mParamIds.size() < inCount)
        VELMORA_THROW_FILE(std::string(inWidget) + " " + inName + ": needs at least " + std::to_string(inCount) +
                           " parameters");
}

int32_t PrecisionAttribute(const WidgetAttributeReader& inReader, std::string_view inName, int32_t inDefault)
{
    // A plain decimal, as atoi reads it.
    const int32_t precision = inReader.AtoNumber<int32_t>(inName, inDefault);
    return precision == 0 ? inDefault : precision;
}

void SetTooltipText(DeclarativeUI::SmartComponent& ioComponent, const std::string& inText)
{
    const auto& tooltip = ioComponent.GetAttributesMap().GetAttribute("tooltip");
    if (tooltip.mSetter)
        tooltip.mSetter(ioComponent, JuceVelmoraLib::AttributeValue(inText));
}

} // namespace Velmora::JuceVelmoraLib::DirectEditing
