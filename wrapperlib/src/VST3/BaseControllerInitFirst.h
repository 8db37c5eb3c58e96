#pragma once

namespace Velmora::WrapperLib {

// The first base of every controller: it runs before anything else of the controller is built and
// after everything else is gone. The first one in the process starts JUCE's GUI services (the
// message manager and, when nothing else drives JUCE, the plug-in's message thread); the last one
// stops them. Host main thread only: construction and destruction are host calls.
class BaseControllerInitFirst
{
public:
    // Controllers alive in the process.
    static int GetInstanceCount() noexcept;

protected:
    BaseControllerInitFirst();
    ~BaseControllerInitFirst();
    BaseControllerInitFirst(const BaseControllerInitFirst&) = delete;
    BaseControllerInitFirst& operator=(const BaseControllerInitFirst&) = delete;
};

} // namespace Velmora::WrapperLib
