// Feeds arbitrary XML to SmartComponent::SetAttributes: the root element is read as a component
// under a parent that already holds a sibling (the first byte picks the syntax version, a flex
// parent and the hosted flag). A refusal must be an exception of the standard family; a component
// that is accepted is recorded, laid out and painted, which must neither crash nor hang.

#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/declarative/SmartComponent.h"

#include "wrapperlib/tests/fuzz/FuzzCheck.h"
#include "wrapperlib/tests/fuzz/JuceFuzzSupport.h"
#include "basictools/CLog.h"
#include "basictools/xml_tools.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <string_view>

namespace {

using namespace Velmora;
using namespace Velmora::DeclarativeUI;

class FuzzParent : public SmartComponent
{
public:
    FuzzParent(bool inFlex) : SmartComponent("parent"), mFlex(inFlex) {}
    bool IsFlexContainer() const override { return mFlex; }

private:
    bool mFlex;
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    CLog::GetInstance().SetConsoleOutput(false);
    // The fuzzing thread becomes the message thread that components expect; a failed JUCE assertion
    // is a finding, not a line in the output.
    Velmora::Fuzz::StartJuceForTheRun();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* inData, size_t inSize)
{
    if (inSize < 1)
        return 0;
    const uint8_t choice = inData[0];
    const std::string_view text(reinterpret_cast<const char*>(inData + 1), inSize - 1);
    try
    {
        const auto document = xml_tools::ParseString(text);
        const auto* node = document.GetFirstElement();
        if (node == nullptr)
            return 0;
        FuzzParent parent((choice & 1) != 0);
        parent.setSize(120, 80);
        auto siblingOwned = std::make_unique<SmartComponent>("sibling");
        auto* sibling = siblingOwned.get();
        sibling->setBounds(10, 10, 20, 20);
        parent.addAndMakeVisible(sibling);
        parent.AddSmartChild(std::move(siblingOwned));

        SShared shared(&parent, 0);
        shared.SetSyntaxVersion((choice & 2) != 0 ? 2 : 1);
        shared.mHosted = (choice & 4) != 0;
        shared.GetDoubleConstants().emplace("R", 6.0);
        shared.GetStringConstants().emplace("NAME", "value");

        auto component = std::make_unique<SmartComponent>("fuzzed");
        parent.addAndMakeVisible(*component);
        SmartComponent::SetAttributes(node, *component, shared);
        parent.AddSmartChild(std::move(component));
        parent.setSize(160, 90);
        juce::Image picture(juce::Image::ARGB, 160, 90, true, juce::SoftwareImageType());
        juce::Graphics graphics(picture);
        parent.paintEntireComponent(graphics, false);
    }
    catch (const std::exception&)
    {
        // Refused input: the expected outcome for most of it.
    }
    return 0;
}
