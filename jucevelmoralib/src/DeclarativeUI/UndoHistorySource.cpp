#include "jucevelmoralib/src/DeclarativeUI/UndoHistorySource.h"

#include "jucevelmoralib/src/DeclarativeUI/UIBuilder.h"
#include "jucevelmoralib/src/Preset/IPresetManager.h"

namespace Velmora::DeclarativeUI
{

JuceVelmoraLib::IUndoSystem* UndoSystemOf(IParameterControllerGenerator* inGenerator)
{
    if (auto* source = dynamic_cast<IUndoHistorySource*>(inGenerator))
        return source->GetUndoSystem();
    if (auto* builder = dynamic_cast<UIBuilder*>(inGenerator))
        return builder->GetPresetManager().GetUndoSystem();
    return nullptr;
}

} // namespace Velmora::DeclarativeUI
