#include "jucevelmoralib/src/widgets/pianoroll/PianoRollWidgets.h"

#include "jucevelmoralib/src/widgets/pianoroll/FreePianoRollCompanions.h"
#include "jucevelmoralib/src/widgets/pianoroll/PianoRollFloat.h"
#include "jucevelmoralib/src/widgets/pianoroll/PianoRuler.h"

namespace Velmora::DeclarativeUI {

std::unique_ptr<SmartComponent> CreatePianoRollWidget(const rapidxml::xml_node<>& inNode, std::string_view inTag,
                                                      const std::string& inName, SShared& ioShared)
{
    if (inTag == "freepianoroll")
        return FreePianoRoll<kFreePianoRollNotes>::Create(inNode, inName, ioShared);
    if (inTag == "freevelocityroll")
        return FreeVelocityRoll<kFreePianoRollNotes>::Create(inNode, inName, ioShared);
    if (inTag == "freepianoroll-rangedisplay")
        return FreePianoRollRangeDisplay<kFreePianoRollNotes>::Create(inNode, inName, ioShared);
    if (inTag == "pianoroll")
        return PianoRoll::CreatePianoRoll(inNode, inName, ioShared);
    if (inTag == "velocityroll")
        return VelocityRollWithFloatParams::CreateVelocityRoll(inNode, inName, ioShared);
    if (inTag == "pianoruler")
        return PianoRuler::CreatePianoRuler(inName);
    if (inTag == "velocityviewer")
        return VelocityViewer::CreateVelocityViewer(inName);
    return nullptr;
}

} // namespace Velmora::DeclarativeUI
