#include "jucevelmoralib/src/widgets/keyboards/KeyboardKey.h"

#include "basictools/CException.h"

namespace Velmora::JuceVelmoraLib {

KeyboardKey::KeyboardKey(const std::string& inName, unsigned inNote,
                         DeclarativeUI::IParameterControllerGenerator* inGenerator, uint32_t inParamId,
                         std::string_view inKeyboardKind)
    : ButtonControlled(inName, true, inGenerator, inParamId), mNote(inNote)
{
    if (GetParamController(inParamId).IsDiscrete())
        throw CException("Do not use a discrete parameter for " + std::string(inKeyboardKind) +
                             " keys - it makes the top part of the keys inactive due to a velocity < 0.5",
                         std::string(inKeyboardKind) + "Key", __LINE__);
    SetClickOnMouseDown(true);
    SetPlacementMode(2);
}

KeyboardKey::~KeyboardKey() = default;

} // namespace Velmora::JuceVelmoraLib
