// The slow paint timer of the plug-in's windows while a host's run loop drives them: the displays'
// rates while slowed and after, and what a window made meanwhile does before its idle tick.

#include "GUI/HostDrivenPainting.h"

#include "jucevelmoralib/tests/MessageLoopSupport.h"

#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>
#include <vector>

namespace Velmora::WrapperLib {
namespace {

std::vector<std::optional<double>> Rates()
{
    std::vector<std::optional<double>> rates;
    for (const auto& display : juce::Desktop::getInstance().getDisplays().displays)
        rates.push_back(display.verticalFrequencyHz);
    return rates;
}

TEST(HostDrivenPainting, DisplaysTickAtTheIdleRateUntilTheLastRunLoopGoes)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const std::vector<std::optional<double>> own = Rates();
    ASSERT_FALSE(own.empty());
    const std::vector<std::optional<double>> idle(own.size(), HostDrivenPainting::kIdleTickHz);

    HostDrivenPainting::Slow();
    HostDrivenPainting::Slow();
    EXPECT_TRUE(HostDrivenPainting::IsSlowed());
    EXPECT_EQ(Rates(), idle);
    HostDrivenPainting::Unslow();
    EXPECT_TRUE(HostDrivenPainting::IsSlowed()) << "the second run loop still drives the windows";
    EXPECT_EQ(Rates(), idle);
    HostDrivenPainting::Unslow();
    EXPECT_FALSE(HostDrivenPainting::IsSlowed());
    EXPECT_EQ(Rates(), own);
    // One too many does not slow or restore anything.
    HostDrivenPainting::Unslow();
    EXPECT_FALSE(HostDrivenPainting::IsSlowed());
    EXPECT_EQ(Rates(), own);
}

// JUCE's window reads its timer's rate from the display list when it is made: a window made while
// slowed leaves what it has to paint for its idle tick (or for the host-driven paint), one made at
// the display's own rate paints at once. A JUCE whose windows stopped reading the rate fails here.
TEST(HostDrivenPainting, AWindowMadeWhileSlowedPaintsOnlyAtItsIdleTick)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    Testing::DesktopLock desktop;
    struct Counting : juce::Component
    {
        void paint(juce::Graphics& ioGraphics) override
        {
            ++mPaints;
            ioGraphics.fillAll(juce::Colours::darkgrey);
        }
        int mPaints = 0;
    };
    const auto paintsSoon = [](bool inSlowed)
    {
        if (inSlowed)
            HostDrivenPainting::Slow();
        Counting window;
        window.setOpaque(true);
        window.setBounds(juce::Rectangle<int>(60, 40).withPosition(Testing::TopLeftAwayFromPointerWarps(60, 40)));
        window.addToDesktop(0);
        window.setVisible(true);
        window.repaint();
        // Well before a one-second tick, well after a hundredth of a second one.
        Testing::PumpFor(std::chrono::milliseconds(400));
        const int paints = window.mPaints;
        window.removeFromDesktop();
        if (inSlowed)
            HostDrivenPainting::Unslow();
        return paints;
    };
    EXPECT_GT(paintsSoon(false), 0);
    EXPECT_EQ(paintsSoon(true), 0);
}

} // namespace
} // namespace Velmora::WrapperLib
