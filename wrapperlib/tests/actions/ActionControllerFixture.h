#pragma once

#include "actions/ActionTestSupport.h"

#include "FakeActionController.h"

#include "basictools/xml_tools.h"

namespace Velmora::WrapperLib::Testing {

// Builds single action elements into a slot against the fake controller, resolving its names.
class ActionControllerFixture : public ::testing::Test
{
protected:
    void Build(std::string_view inElement, IActionController* inController)
    {
        const auto document = xml_tools::ParseString(inElement);
        ActionFileParsingHelper::ActionBuildContext context{
            mSlot, mShared, "", mController.Resolver(), inController, {}, false};
        ActionFileParsingHelper::BuildActionNode(context, *document.GetFirstElement());
    }

    void Build(std::string_view inElement) { Build(inElement, &mController); }

    FakeActionController mController;
    DeclarativeUI::BasicShared mShared;
    SlotActions mSlot;
};

} // namespace Velmora::WrapperLib::Testing
