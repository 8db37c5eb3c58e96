// The title-bar defaults of editor windows, from the current skin and from one that lacks the
// title colours.

#include "jucevelmoralib/src/declarative/AColour.h"
#include "jucevelmoralib/src/declarative/Skin/WindowTitleSettings.h"

#include "basictools/CSingleton.h"
#include "basictools/testing/LogCapture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace Velmora;
using namespace Velmora::JuceVelmoraLib;
using ::testing::ElementsAre;
using ::testing::EndsWith;

TEST(WindowTitleSettings, FreshRecordHasTheDefaults)
{
    CSingleton<AColour>::DestroyInstance();
    const WindowTitleSettings settings;
    EXPECT_EQ(settings.mWindowTitle, "");
    EXPECT_EQ(settings.mTitleHeight, 26);
    EXPECT_TRUE(settings.mShowCloseButton);
    EXPECT_EQ(settings.mTitleBgColour.getARGB(), 0xFF111015u);
    EXPECT_EQ(settings.mTitleTextColour.getARGB(), 0xFFB3B3B3u);
    EXPECT_EQ(settings.mCloseButtonHoverColour.getARGB(), 0x00FFFFFFu);
    EXPECT_EQ(settings.mTitleSeparatorColour.getARGB(), 0xFFB3B3B3u);
    EXPECT_EQ(settings.mTitleTextX, -1.0f);
    EXPECT_EQ(settings.mCloseButtonSize, 0);

    CSingleton<AColour>::GetInstance().SetColour("window-title-bg", juce::Colour(0xFF010203u));
    EXPECT_EQ(WindowTitleSettings().mTitleBgColour.getARGB(), 0xFF010203u);
    CSingleton<AColour>::DestroyInstance();
}

TEST(WindowTitleSettings, SkinWithoutTitleColoursGivesRedAndLogsEach)
{
    const AColour skin({{"window-bg", 0xFF27272D}});
    Testing::LogCapture log;
    const WindowTitleSettings settings(skin);
    EXPECT_EQ(settings.mTitleBgColour.getARGB(), 0xFFFF0000u);
    EXPECT_EQ(settings.mTitleTextColour.getARGB(), 0xFFFF0000u);
    EXPECT_EQ(settings.mTitleSeparatorColour.getARGB(), 0xFFFF0000u);
    EXPECT_EQ(settings.mCloseButtonHoverColour.getARGB(), 0x00FFFFFFu);
    EXPECT_THAT(log.Messages(), ElementsAre(EndsWith("[GetColour] Colour window-title-bg not found."),
                                            EndsWith("[GetColour] Colour window-title-text not found."),
                                            EndsWith("[GetColour] Colour window-title-text-inactive not found.")));
}
