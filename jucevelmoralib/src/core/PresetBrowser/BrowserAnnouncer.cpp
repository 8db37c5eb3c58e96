#include "jucevelmoralib/src/core/PresetBrowser/BrowserAnnouncer.h"

namespace Velmora::JuceVelmoraLib {

void BrowserAnnouncer::Announce(const std::string& inText) const
{
    if (mAnnouncer)
        mAnnouncer(inText);
}

void BrowserAnnouncer::AnnounceWithPrefix(const std::string& inPrefix, const std::string& inItemName)
{
    if (inPrefix != mAnnouncementPrefix)
    {
        mAnnouncementPrefix = inPrefix;
        Announce(inPrefix + inItemName);
    }
    else
        Announce(inItemName);
}

} // namespace Velmora::JuceVelmoraLib
