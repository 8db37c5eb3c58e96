#include "Params/Undo/IUndoSystem.h"

#include "basictools/CLog.h"

#include <exception>
#include <vector>

namespace Velmora::JuceVelmoraLib {

void IUndoSystem::NotifyListeners() noexcept
{
    try
    {
        // A listener may remove itself or another one while being told.
        const std::vector<Listener*> snapshot(mListeners.begin(), mListeners.end());
        for (Listener* listener : snapshot)
        {
            if (!mListeners.contains(listener))
                continue;
            try
            {
                listener->OnUndoSystemChanged();
            }
            catch (const std::exception& e)
            {
                CLog::GetInstance().LogConcat("internal", CLog::kError, "Undo history listener failed: ", e.what());
            }
            catch (...)
            {
                CLog::GetInstance().LogConcat("internal", CLog::kError, "Undo history listener failed.");
            }
        }
    }
    catch (...)
    {
        CLog::GetInstance().LogConcat("internal", CLog::kError, "Undo history could not tell its listeners.");
    }
}

} // namespace Velmora::JuceVelmoraLib
