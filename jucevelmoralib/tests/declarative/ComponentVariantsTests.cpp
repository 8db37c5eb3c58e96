// The component variants: the mouse group on the virtual display (moves through the window's
// peer), its disabling slot, the drop group, the look painted over the children, drawable copies
// and the shader-program selection.

#include "jucevelmoralib/src/declarative/ComponentVariants.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/declarative/graphics/DrawableImage.h"
#include "jucevelmoralib/src/declarative/graphics/DrawableLine.h"
#include "jucevelmoralib/src/declarative/graphics/FilledDrawable.h"
#include "jucevelmoralib/src/declarative/graphics/ShaderPrograms.h"
#include "jucevelmoralib/tests/MessageLoopSupport.h"
#include "jucevelmoralib/tests/declarative/GLRecorder.h"
#include "jucevelmoralib/tests/declarative/SmartComponentTestSupport.h"
#include "jucevelmoralib/tests/widgets/modulation/RealPointer.h"

#include "basictools/CException.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

using namespace Velmora;
using namespace Velmora::DeclarativeUI;
using Testing::SignalRecorder;
using Testing::SlotOf;

namespace {

void Pump()
{
    Testing::PumpFor(std::chrono::milliseconds(10));
}

class MouseGroupOnScreen : public ::testing::Test
{
    Testing::DesktopLock desktopLock; // before any window, let go after them

protected:
    void SetUp() override
    {
        if (std::getenv("DISPLAY") == nullptr)
            GTEST_SKIP() << "needs a display (scripts/test starts Xvfb)";
        group.setBounds(juce::Rectangle<int>(100, 100).withPosition(Testing::TopLeftAwayFromPointerWarps(100, 100)));
        // Tests of real drags leave the display's pointer where they released it, which may be
        // where this window opens: it would then see the real pointer enter among the synthetic
        // moves.
        if (Testing::RealPointer::Available())
            Testing::RealPointer::MoveTo(group.getX() - 20, group.getY() - 20);
        auto childOwned = std::make_unique<SmartComponent>("child");
        child = childOwned.get();
        child->setBounds(10, 10, 30, 30);
        group.addAndMakeVisible(child);
        group.AddSmartChild(std::move(childOwned));
        group.addToDesktop(0);
        group.setVisible(true);
        for (const char* name : {"MouseEnterVoid", "MouseExitVoid", "MouseIsOverGroup"})
            signals.Connect(group, name);
    }
    void TearDown() override
    {
        if (group.isOnDesktop())
            group.removeFromDesktop();
    }
    // The pointer moves to a point of the window (outside it when beyond its size).
    void MoveTo(float inX, float inY)
    {
        group.getPeer()->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, {inX, inY},
                                          juce::ModifierKeys(), 0.0f, 0.0f, juce::Time::currentTimeMillis());
    }

    SmartComponentMouseGroup group{"group"};
    SmartComponent* child = nullptr;
    SignalRecorder signals;
};

TEST_F(MouseGroupOnScreen, ChildrenBelongToTheGroupAndLeavingIsReportedOnce)
{
    MoveTo(50, 50);
    Pump();
    EXPECT_EQ(signals.mSeen, (std::vector<std::string>{"MouseEnterVoid", "MouseIsOverGroup 1"}));
    signals.mSeen.clear();
    MoveTo(20, 20); // onto the child
    MoveTo(50, 50); // and back
    Pump();
    EXPECT_TRUE(signals.mSeen.empty());
    MoveTo(20, 20);
    Pump();
    EXPECT_TRUE(signals.mSeen.empty());
    MoveTo(500, 500);
    Pump();
    EXPECT_EQ(signals.mSeen, (std::vector<std::string>{"MouseExitVoid", "MouseIsOverGroup 0"}));
}

TEST_F(MouseGroupOnScreen, DisabledGroupsFollowThePointerSilently)
{
    const auto disable = SlotOf<void(int)>(group, "DisableMouseEvents");
    disable(2);
    EXPECT_FALSE(group.AreMouseEventsEnabled());
    MoveTo(50, 50);
    Pump();
    EXPECT_TRUE(group.IsInside());
    disable(0);
    EXPECT_TRUE(group.AreMouseEventsEnabled());
    MoveTo(60, 60);
    Pump();
    EXPECT_TRUE(signals.mSeen.empty());
    MoveTo(500, 500);
    Pump();
    EXPECT_EQ(signals.mSeen, (std::vector<std::string>{"MouseExitVoid", "MouseIsOverGroup 0"}));
}

TEST(ComponentVariants, OverGroupStartsOutsideOnceLoaded)
{
    SmartComponentMouseGroup group("group");
    SignalRecorder signals;
    signals.Connect(group, "MouseIsOverGroup");
    // Asking twice keeps one signal: the first connection still hears it.
    signals.Connect(group, "MouseIsOverGroup");
    SShared shared(&group, 0);
    group.InitAfterAllGUILoaded(shared);
    EXPECT_EQ(signals.mSeen, (std::vector<std::string>{"MouseIsOverGroup 0", "MouseIsOverGroup 0"}));
}

TEST(ComponentVariants, DropGroupReportsEnteringOnceAndLeavingAtTheOrigin)
{
    DropComponentMouseGroup drop("drop");
    SignalRecorder signals;
    for (const char* name : {"ItemDragEnterVoid", "ItemDragExitVoid", "ItemDragIsOverGroup"})
        signals.Connect(drop, name);
    const auto at = [](int inX, int inY) { return juce::DragAndDropTarget::SourceDetails({}, nullptr, {inX, inY}); };
    EXPECT_TRUE(drop.isInterestedInDragSource(at(0, 0)));
    drop.itemDragEnter(at(3, 4));
    drop.itemDragEnter(at(5, 6));
    drop.itemDragExit(at(7, 8)); // passing over a child: not a leaving
    EXPECT_TRUE(drop.IsDragOver());
    drop.itemDragExit(at(0, 0));
    drop.itemDragExit(at(0, 0));
    EXPECT_EQ(signals.mSeen, (std::vector<std::string>{"ItemDragEnterVoid", "ItemDragIsOverGroup 1", "ItemDragExitVoid",
                                                       "ItemDragIsOverGroup 0"}));
}

TEST(ComponentVariants, OverPaintsItsLookAfterItsChildren)
{
    SmartComponentOver over("over");
    over.setBounds(0, 0, 20, 20);
    over.SetBackgroundColour(juce::Colours::red);
    auto childOwned = std::make_unique<SmartComponent>("child");
    auto* child = childOwned.get();
    child->setBounds(0, 0, 20, 20);
    child->SetBackgroundColour(juce::Colours::blue);
    over.addAndMakeVisible(child);
    over.AddSmartChild(std::move(childOwned));
    juce::Image image(juce::Image::ARGB, 20, 20, true);
    juce::Graphics graphics(image);
    over.paintEntireComponent(graphics, false);
    EXPECT_EQ(image.getPixelAt(10, 10).getARGB(), juce::Colours::red.getARGB());
}

TEST(ComponentVariants, DrawableCopies)
{
    using namespace JuceVelmoraLib;
    EXPECT_EQ(CopyDrawable(nullptr), nullptr);
    DrawableImage image("picture");
    const auto imageCopy = CopyDrawable(&image);
    ASSERT_NE(dynamic_cast<DrawableImage*>(imageCopy.get()), nullptr);
    EXPECT_EQ(imageCopy->GetTitle(), "picture");
    ADrawable plain("plain");
    const auto plainCopy = CopyDrawable(&plain);
    EXPECT_EQ(dynamic_cast<DrawableImage*>(plainCopy.get()), nullptr);
    EXPECT_NE(dynamic_cast<ADrawable*>(plainCopy.get()), nullptr);
    DrawableLine line;
    EXPECT_NE(dynamic_cast<DrawableLine*>(CopyDrawable(&line).get()), nullptr);
    FilledDrawable fill;
    fill.SetTitle("fill");
    try
    {
        CopyDrawable(&fill);
        FAIL() << "no exception";
    }
    catch (const CException& inError)
    {
        EXPECT_NE(std::string(inError.what()).find("Can't copy drawable fill: Unknown drawable type."),
                  std::string::npos);
    }
}

TEST(ComponentVariants, DefaultProgramIsTheFixedPipelineAndSelectedOnce)
{
    Testing::GLRecorder gl;
    JuceVelmoraLib::VelmoraContext context;
    JuceVelmoraLib::LoadOpenGLShaderProgram(context, "common/Default");
    JuceVelmoraLib::LoadOpenGLShaderProgram(context, "common/Default");
    JuceVelmoraLib::LoadOpenGLShaderProgram(context, "");
    EXPECT_EQ(gl.Calls(), std::vector<std::string>{"UseProgram(0)"});
    EXPECT_EQ(JuceVelmoraLib::GetShaderProgramId(context, "common/Default"), 0u);
    // Without a current OpenGL context nothing can be built, and nothing is selected.
    JuceVelmoraLib::LoadOpenGLShaderProgram(context, "fx/Glow");
    EXPECT_EQ(context.mCurrentShaderProgram, "common/Default");
    // Nothing applied from empty stacks.
    gl.Clear();
    JuceVelmoraLib::ApplyClipAndViewport(context);
    EXPECT_TRUE(gl.Calls().empty());
}

} // namespace
