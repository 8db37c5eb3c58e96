#include "jucevelmoralib/src/widgets/envelopes/EnvelopeEditors.h"

#include "jucevelmoralib/src/widgets/curves/BasicMultiPointEnvelopEditor.h"
#include "jucevelmoralib/src/widgets/envelopes/ADSREnvelope.h"
#include "jucevelmoralib/src/widgets/envelopes/LoopableMultipointEnvelopEditor.h"

namespace Velmora::DeclarativeUI
{

std::unique_ptr<SmartComponent> CreateEnvelopeEditorWidget(const rapidxml::xml_node<>& inNode, std::string_view inTag,
                                                           const std::string& inName, SShared& ioShared)
{
    if (inTag == "multisegment")
        return JuceVelmoraLib::BasicMultiPointEnvelopEditor::Create(inNode, inName, ioShared);
    if (inTag == "loopablemultisegment")
        return JuceVelmoraLib::LoopableMultipointEnvelopEditor::Create(inNode, inName, ioShared);
    if (inTag == "adsrenvelope")
        return JuceVelmoraLib::ADSREnvelope::Create(inNode, inName, ioShared);
    return nullptr;
}

} // namespace Velmora::DeclarativeUI
