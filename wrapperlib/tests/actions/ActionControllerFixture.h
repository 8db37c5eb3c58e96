#pragma once

#include "actions/ActionTestSupport.h"

#include "FakeActionController.h"

#include "basictools/xml_tools.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Velmora::WrapperLib::Testing {

// Builds single action elements into a slot against the fake controller, resolving its names.
class ActionControllerFixture : public ::testing::Test
{
protected:
    void Build(std::string_view inElement, IActionController* inController)
    {
        const auto document = xml_tools::ParseString(inElement);
        ActionFileParsingHelper::ActionBuildContext context{mSlot,        mShared, "",   mController.Resolver(),
                                                            inController, {},      false};
        ActionFileParsingHelper::BuildActionNode(context, *document.GetFirstElement());
    }

    void Build(std::string_view inElement) { Build(inElement, &mController); }

    // The text and location of the CException the build throws.
    std::pair<std::string, std::string> Refusal(std::string_view inElement, IActionController* inController)
    {
        return ErrorAndLocationOf([&] { Build(inElement, inController); });
    }
    std::pair<std::string, std::string> Refusal(std::string_view inElement) { return Refusal(inElement, &mController); }

    // A refused declaration keeps nothing: no action on the slot, no registration left behind.
    void ExpectNothingKept() const
    {
        EXPECT_TRUE(mSlot.mActions.empty());
        EXPECT_TRUE(mSlot.mLocks.empty());
        EXPECT_TRUE(mController.DumpListeners().empty());
    }

    struct RefusedDeclaration
    {
        std::string mElement;
        std::string mText;
        std::string_view mLocation;
    };

    // Each declaration is refused with that text and location, and keeps nothing.
    void ExpectRefused(const std::vector<RefusedDeclaration>& inCases)
    {
        for (const RefusedDeclaration& refused : inCases)
        {
            SCOPED_TRACE(refused.mElement);
            EXPECT_EQ(Refusal(refused.mElement), std::make_pair(refused.mText, std::string(refused.mLocation)));
            ExpectNothingKept();
        }
    }

    FakeActionController mController;
    DeclarativeUI::BasicShared mShared;
    SlotActions mSlot;
};

} // namespace Velmora::WrapperLib::Testing
