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
// slowed paints at most at its idle rate (else only through the host-driven paint), one made at the
// display's own rate paints at that rate. A JUCE whose windows stopped reading the rate fails here.
TEST(HostDrivenPainting, AWindowMadeWhileSlowedPaintsOnlyAtItsIdleTick)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    Testing::DesktopLock desktop;
    // Always dirty: it paints at every tick of its window's timer.
    struct Counting : juce::Component
    {
        void paint(juce::Graphics& ioGraphics) override
        {
            ++mPaints;
            ioGraphics.fillAll(juce::Colours::darkgrey);
            repaint();
        }
        int mPaints = 0;
    };
    const auto paintsInASecond = [](bool inSlowed)
    {
        if (inSlowed)
            HostDrivenPainting::Slow();
        Counting window;
        window.setOpaque(true);
        window.setBounds(juce::Rectangle<int>(60, 40).withPosition(Testing::TopLeftAwayFromPointerWarps(60, 40)));
        window.addToDesktop(0);
        window.setVisible(true);
        window.repaint();
        Testing::PumpFor(std::chrono::seconds(1));
        const int paints = window.mPaints;
        window.removeFromDesktop();
        if (inSlowed)
            HostDrivenPainting::Unslow();
        return paints;
    };
    // A timer never ticks faster than its rate; the display's own rate here is a hundred a second.
    const int idleBound = static_cast<int>(HostDrivenPainting::kIdleTickHz) + 2;
    EXPECT_GT(paintsInASecond(false), idleBound);
    const int slowed = paintsInASecond(true);
    EXPECT_GT(slowed, 0);
    EXPECT_LE(slowed, idleBound);
}

} // namespace
} // namespace Velmora::WrapperLib
