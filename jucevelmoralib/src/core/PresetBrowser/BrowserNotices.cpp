#include "jucevelmoralib/src/core/PresetBrowser/BrowserNotices.h"

#include <utility>

namespace Velmora::JuceVelmoraLib {

void BrowserNotices::SetSink(Sink inSink)
{
    mSink = std::move(inSink);
    if (!mSink)
        return;
    for (const Notice& notice : std::exchange(mWaiting, {}))
        mSink(notice);
}

void BrowserNotices::Tell(Notice inNotice)
{
    if (mSink)
        mSink(inNotice);
    else
        mWaiting.push_back(std::move(inNotice));
}

} // namespace Velmora::JuceVelmoraLib
