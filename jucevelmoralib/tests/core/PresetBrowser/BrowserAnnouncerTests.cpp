// The browser's screen-reader announcements alone: silence without an announcer, and the browsing
// prefix said only when it changed.

#include "jucevelmoralib/src/core/PresetBrowser/BrowserAnnouncer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Velmora::JuceVelmoraLib;

TEST(BrowserAnnouncer, SaysNothingWithoutAnAnnouncerAndEachTextWithOne)
{
    BrowserAnnouncer announcer;
    announcer.Announce("lost");
    announcer.AnnounceWithPrefix("Browsing Types, ", "Bass");

    std::vector<std::string> said;
    announcer.SetAnnouncer([&](const std::string& inText) { said.push_back(inText); });
    announcer.Announce("Clear all filters");
    // The prefix told while no announcer listened still counts as said.
    announcer.AnnounceWithPrefix("Browsing Types, ", "Lead");
    EXPECT_EQ(said, (std::vector<std::string>{"Clear all filters", "Lead"}));
}

TEST(BrowserAnnouncer, RepeatsThePrefixOnlyWhenItChanged)
{
    BrowserAnnouncer announcer;
    std::vector<std::string> said;
    announcer.SetAnnouncer([&](const std::string& inText) { said.push_back(inText); });

    announcer.AnnounceWithPrefix("Browsing Types, ", "Bass");
    announcer.AnnounceWithPrefix("Browsing Types, ", "Lead");
    announcer.AnnounceWithPrefix("Browsing Sound Banks, ", "Factory");
    announcer.AnnounceWithPrefix("Browsing Types, ", "Pad");
    announcer.Announce("other text");
    announcer.AnnounceWithPrefix("Browsing Types, ", "Keys");
    EXPECT_EQ(said, (std::vector<std::string>{"Browsing Types, Bass", "Lead", "Browsing Sound Banks, Factory",
                                              "Browsing Types, Pad", "other text", "Keys"}));
}
