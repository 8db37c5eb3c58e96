#include "VST3/BaseControllerInitFirst.h"

#include "VST3/MessageThread.h"

namespace Velmora::WrapperLib {

namespace {

// Plain integer: changed only by host calls on the host's main thread.
int sInstanceCount = 0;

} // namespace

int BaseControllerInitFirst::GetInstanceCount() noexcept
{
    return sInstanceCount;
}

BaseControllerInitFirst::BaseControllerInitFirst()
{
    if (sInstanceCount == 0)
        PluginMessageThread::StartIfNeeded();
    ++sInstanceCount;
}

// A controller whose construction throws still passes here (its base part was complete), so a
// failed construction does not keep JUCE alive for ever.
BaseControllerInitFirst::~BaseControllerInitFirst()
{
    if (--sInstanceCount == 0)
        PluginMessageThread::StopIfStarted();
}

} // namespace Velmora::WrapperLib
