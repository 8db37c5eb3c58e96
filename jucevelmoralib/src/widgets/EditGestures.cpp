#include "jucevelmoralib/src/widgets/EditGestures.h"

#include "jucevelmoralib/src/declarative/IViewControlled.h"

#include "basictools/CLog.h"

#include <utility>

namespace Velmora::JuceVelmoraLib {

void EndEditGestures(DeclarativeUI::IViewControlled& ioView, std::vector<uint32_t>& ioOpen, const std::string& inWho)
{
    for (const uint32_t id : std::exchange(ioOpen, {}))
    {
        try
        {
            ioView.GetParamController(id).EndEdit();
        }
        catch (const std::exception& inError)
        {
            VLOG("gui", CLog::kError, inWho, ": cannot end the edit of ", id, ": ", inError.what());
        }
    }
}

} // namespace Velmora::JuceVelmoraLib
