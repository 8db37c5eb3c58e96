#pragma once

// What the preset browser must tell the user once, in the editor's message popup: the edit
// controller gives the sink that shows a notice, and until it does the notices wait here, to be
// shown in their order when it comes. Message thread.

#include <functional>
#include <string>
#include <vector>

namespace Velmora::JuceVelmoraLib {

class BrowserNotices
{
public:
    struct Notice
    {
        std::string mTitle;
        std::string mText;
        bool operator==(const Notice&) const = default;
    };
    using Sink = std::function<void(const Notice&)>;
    // The waiting notices go to a sink that is set, first.
    void SetSink(Sink inSink);
    void Tell(Notice inNotice);

private:
    Sink mSink;
    std::vector<Notice> mWaiting;
};

} // namespace Velmora::JuceVelmoraLib
