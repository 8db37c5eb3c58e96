#include "jucevelmoralib/src/declarative/UndoHistorySource.h"

#include "jucevelmoralib/src/core/Preset/IPresetManager.h"
#include "jucevelmoralib/src/declarative/UIBuilder.h"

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
