#pragma once

// What the preset browser says to a screen reader: each text through the announcer the GUI half
// gives, and the browsing prefix ("Browsing <category>, ...") only when it changed since the last
// announcement. Message thread.

#include <functional>
#include <string>

namespace Velmora::JuceVelmoraLib {

class BrowserAnnouncer
{
public:
    using Announcer = std::function<void(const std::string&)>;
    void SetAnnouncer(Announcer inAnnouncer) { mAnnouncer = std::move(inAnnouncer); }
    // Nothing is spoken without an announcer.
    void Announce(const std::string& inText) const;
    // The item alone when the prefix is the one said last, else the prefix and the item.
    void AnnounceWithPrefix(const std::string& inPrefix, const std::string& inItemName);

private:
    Announcer mAnnouncer;
    std::string mAnnouncementPrefix;
};

} // namespace Velmora::JuceVelmoraLib
