#include "jucevelmoralib/src/widgets/actions/ActionSupport.h"
#include "jucevelmoralib/tests/declarative/SmartComponentTestSupport.h"

#include "basictools/CException.h"
#include "basictools/testing/LogCapture.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace Velmora::Testing {
namespace {

using DeclarativeUI::Slots;
using JuceVelmoraLib::ActionSupport::RegisterGuardedSlot;

// A slot called from a signal or a toolkit callback must not let a failure out: it is logged with
// the action and the slot, and the caller goes on.
TEST(GuardedActionSlots, AFailingSlotIsLoggedAndGoesNoFurther)
{
    LogCapture log;
    Slots slots;
    RegisterGuardedSlot<void()>(slots, "ParamCopier", "Paste", DeclarativeUI::e_void_void,
                                [] { throw std::out_of_range("vector::_M_range_check"); });
    RegisterGuardedSlot<void(int, int)>(slots, "ParamBlockModifier", "SwapBlock", DeclarativeUI::e_void_int_int,
                                        [](int, int) { VELMORA_THROW("no such block"); });

    EXPECT_NO_THROW(SlotOf<void()>(slots, "Paste")());
    EXPECT_NO_THROW(SlotOf<void(int, int)>(slots, "SwapBlock")(1, 7));

    EXPECT_TRUE(log.Contains("ParamCopier: slot Paste failed: vector::_M_range_check"));
    EXPECT_TRUE(log.Contains("ParamBlockModifier: slot SwapBlock failed: "));
    EXPECT_TRUE(log.Contains("no such block"));
}

TEST(GuardedActionSlots, ArgumentsReachTheBody)
{
    Slots slots;
    std::string seen;
    RegisterGuardedSlot<void(const std::string&)>(slots, "MiniPresetManager", "LoadPreset",
                                                  DeclarativeUI::e_void_string,
                                                  [&seen](const std::string& inName) { seen = inName; });
    int sum = 0;
    RegisterGuardedSlot<void(int, int)>(slots, "ParamBlockModifier", "CopyPasteBlock", DeclarativeUI::e_void_int_int,
                                        [&sum](int inFrom, int inTo) { sum = 10 * inFrom + inTo; });

    SlotOf<void(const std::string&)>(slots, "LoadPreset")("Warm");
    SlotOf<void(int, int)>(slots, "CopyPasteBlock")(2, 3);
    EXPECT_EQ(seen, "Warm");
    EXPECT_EQ(sum, 23);
}

} // namespace
} // namespace Velmora::Testing
