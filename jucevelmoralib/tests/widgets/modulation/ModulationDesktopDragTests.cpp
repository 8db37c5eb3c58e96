// A real drag of the toolkit: a modulation source on a window of the virtual display, pressed and
// moved with the display's own pointer, drags on its container until the button is released.

#include "jucevelmoralib/tests/widgets/modulation/ModulationTestSupport.h"
#include "jucevelmoralib/tests/widgets/modulation/RealPointer.h"

#include "jucevelmoralib/tests/MessageLoopSupport.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace Velmora;
using namespace Velmora::JuceVelmoraLib;
using namespace std::chrono_literals;
namespace Pointer = Velmora::Testing::RealPointer;

namespace {

class DesktopDrag : public Testing::ModulationFixture
{
protected:
    ~DesktopDrag() override
    {
        if (root.isOnDesktop())
            root.removeFromDesktop();
    }
};

TEST_F(DesktopDrag, ARealDragRunsOnTheContainerUntilTheRelease)
{
    Testing::DesktopLock lock;
    if (!Pointer::Available())
        GTEST_SKIP() << "no display with the XTest extension";
    // A button takes the pointer only where it paints: the source has a background.
    Build(R"(<draggable_modulation_container title="Box" x="0" y="0" w="400" h="300">
               <modulation_drag_source title="S" source-index="2" x="20" y="20" w="40" h="40" bg-color="FF404040"/>
             </draggable_modulation_container>)");
    auto& container = Get<DraggableModulationContainer>("Box");
    auto& source = Get<ModulationDragSource>("S");
    Record(source, "StartDragging");
    Record(source, "StopDragging");
    root.setTopLeftPosition(Testing::TopLeftAwayFromPointerWarps(root.getWidth(), root.getHeight()));
    root.addToDesktop(0);
    root.setVisible(true);
    ASSERT_TRUE(Testing::PumpUntil([&] { return root.isShowing(); }, 2000ms));
    Testing::PumpFor(100ms);

    const juce::Point<int> centre = source.getScreenBounds().getCentre();
    Pointer::MoveTo(centre.x, centre.y);
    Testing::PumpFor(50ms);
    Pointer::Press();
    Testing::PumpFor(30ms);
    for (int step = 1; step <= 5; ++step)
    {
        Pointer::MoveTo(centre.x + 3 * step, centre.y);
        Testing::PumpFor(20ms);
    }
    EXPECT_TRUE(Testing::PumpUntil([&] { return container.isDragAndDropActive(); }, 2000ms));
    EXPECT_TRUE(source.IsDragging());
    EXPECT_EQ(container.getCurrentDragDescription(), juce::var(juce::String()));
    EXPECT_EQ(TakeEmitted(), std::vector<std::string>{"StartDragging()"});

    Pointer::Release();
    EXPECT_TRUE(Testing::PumpUntil([&] { return !container.isDragAndDropActive() && !source.IsDragging(); }, 2000ms));
    Testing::PumpFor(50ms);
    EXPECT_FALSE(source.IsDragging());
    EXPECT_EQ(TakeEmitted(), std::vector<std::string>{"StopDragging()"});
    root.removeFromDesktop();
}

} // namespace
