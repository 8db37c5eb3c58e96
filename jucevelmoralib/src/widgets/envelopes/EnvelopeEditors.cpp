#include "jucevelmoralib/src/widgets/envelopes/EnvelopeEditors.h"

#include "jucevelmoralib/src/widgets/curves/BasicMultiPointEnvelopEditor.h"
#include "jucevelmoralib/src/widgets/envelopes/ADSREnvelope.h"
#include "jucevelmoralib/src/widgets/envelopes/LoopableMultipointEnvelopEditor.h"
#include "jucevelmoralib/src/widgets/envelopes/MsegPresetBrowser.h"
#include "jucevelmoralib/src/widgets/envelopes/MsegRegenDrawingFeature.h"
#include "jucevelmoralib/src/widgets/envelopes/NoteCurveEditor.h"
#include "jucevelmoralib/src/widgets/envelopes/RhythmicPatternEditor.h"
#include "jucevelmoralib/src/widgets/functions/ParamDataFunctionEditor.h"

namespace Velmora::DeclarativeUI {

std::unique_ptr<SmartComponent> CreateEnvelopeEditorWidget(const rapidxml::xml_node<>& inNode, std::string_view inTag,
                                                           const std::string& inName, SShared& ioShared)
{
    if (inTag == "multisegment")
        return JuceVelmoraLib::BasicMultiPointEnvelopEditor::Create(inNode, inName, ioShared);
    if (inTag == "loopablemultisegment")
        return JuceVelmoraLib::LoopableMultipointEnvelopEditor::Create(inNode, inName, ioShared);
    if (inTag == "adsrenvelope")
        return JuceVelmoraLib::ADSREnvelope::Create(inNode, inName, ioShared);
    if (inTag == "regen-drawing_multisegment")
        return JuceVelmoraLib::RegenDrawingMultiSegment::Create(inNode, inName, ioShared);
    if (inTag == "regen-drawing_loopablemultisegment")
        return JuceVelmoraLib::RegenDrawingLoopableMultiSegment::Create(inNode, inName, ioShared);
    if (inTag == "msegpresetbrowser")
        return JuceVelmoraLib::MsegPresetBrowser::Create(inNode, inName, ioShared);
    if (inTag == "notecurveeditor")
        return JuceVelmoraLib::NoteCurveEditor::Create(inNode, inName, ioShared);
    if (inTag == "rhythmic-pattern-editor")
        return JuceVelmoraLib::RhythmicPatternEditor::Create(inNode, inName, ioShared);
    if (inTag == "paramdata-functioneditor")
        return JuceVelmoraLib::ParamDataFunctionEditor::Create(inNode, inName, ioShared);
    return nullptr;
}

} // namespace Velmora::DeclarativeUI
