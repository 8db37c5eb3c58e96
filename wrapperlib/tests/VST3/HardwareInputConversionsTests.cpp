// The accelerated encoder's step counting on its own: five detents one way make one step, a turn
// back starts again, each converter counts its own detents, and without a controller name every
// detent is a step.

#include "ControllerTestSupport.h"

#include "VST3/HardwareInputConversions.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace Velmora::WrapperLib;
using namespace Velmora::WrapperLib::Testing;

namespace {

class HardwareInputConversionsFixture : public testing::Test
{
protected:
    std::vector<int32_t> Steps(HardwareInputConversions& ioInput, const std::vector<int32_t>& inDetents)
    {
        std::vector<int32_t> steps;
        for (const int32_t detent : inDetents)
            steps.push_back(ioInput.AccelerateStep(detent));
        return steps;
    }

    ScopedTestMessageThread mMessageThread;
    Steinberg::IPtr<TestController> mController = MakeController();
};

TEST_F(HardwareInputConversionsFixture, TheAcceleratedEncoderCountsItsOwnDetents)
{
    HardwareInputConversions input(*mController);
    // No MIDI output manager: no controller name, so no acceleration.
    EXPECT_EQ(Steps(input, {3, -2, 0, 1}), (std::vector<int32_t>{1, -1, 0, 1}));

    mController->SetMidiOutputManager(std::make_unique<OutputMidiManager>());
    mController->GetMidiOutputManager()->SetCurrentControllerName("PemBrin mkII");
    struct Case
    {
        std::vector<int32_t> mDetents;
        std::vector<int32_t> mSteps;
    };
    const Case cases[] = {
        {{1, 1, 1, 1, 1, 1}, {0, 0, 0, 0, 1, 0}},
        // The size of a detent does not count, only its direction; a turn back starts again.
        {{4, 9, 1, -1, -1, -1, -1, -1}, {0, 0, 0, 0, 0, 0, 0, -1}},
        {{-1, -1, 1, 1, 1, 1, 1}, {0, 0, 0, 0, 0, 0, 1}},
    };
    for (const Case& entry : cases)
    {
        HardwareInputConversions fresh(*mController);
        EXPECT_EQ(Steps(fresh, entry.mDetents), entry.mSteps);
    }

    // Another converter's detents are not this one's.
    HardwareInputConversions first(*mController);
    HardwareInputConversions second(*mController);
    Steps(first, {1, 1, 1, 1});
    EXPECT_EQ(Steps(second, {1, 1, 1, 1}), (std::vector<int32_t>{0, 0, 0, 0}));
    EXPECT_EQ(first.AccelerateStep(1), 1);
}

} // namespace
