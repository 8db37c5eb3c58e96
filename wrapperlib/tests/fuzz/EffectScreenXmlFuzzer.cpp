// Feeds arbitrary XML to the creators of the effect screens, patch-bay jacks and managers and the
// effect selectors: the first byte picks the tag the element is built as, over a small table of
// fake parameters. A refusal must be an exception of the standard family; a widget that is
// accepted is built, laid out, notified of every parameter and painted, which must neither crash
// nor hang.

#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/widgets/effects/EffectScreenWidgets.h"

#include "jucevelmoralib/tests/declarative/ParameterTestSupport.h"
#include "wrapperlib/tests/fuzz/WidgetXmlFuzzSupport.h"

#include "basictools/CLog.h"
#include "basictools/xml_tools.h"
#include "wrapperlib/tests/fuzz/FuzzCheck.h"
#include "wrapperlib/tests/fuzz/JuceFuzzSupport.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string_view>

namespace {

using namespace Velmora;
using namespace Velmora::DeclarativeUI;

constexpr std::array<const char*, 21> kTags{"lfoscreen",
                                            "grainshapescreen",
                                            "trancegateshapescreen",
                                            "effect-pedals",
                                            "stomps",
                                            "stomp-cable",
                                            "modulemanager",
                                            "cablemanager",
                                            "cableinput",
                                            "cableoutput",
                                            "stackable_cableinput",
                                            "stackable_cableoutput",
                                            "filterscreen_multimode",
                                            "filterscreen_formant",
                                            "filterscreen_phaser",
                                            "filterscreen_comb",
                                            "filterscreen_statevar",
                                            "filterscreen_surgeon",
                                            "filterscreen_cluster",
                                            "filterscreen_twopole",
                                            "filterscreen_lofi"};

Testing::FakeParameterGenerator& Generator()
{
    static Testing::FakeParameterGenerator generator = []
    {
        Testing::FakeParameterGenerator fakes;
        fakes.mStoreWrites = true;
        for (uint32_t id = 0; id < 8; ++id)
            fakes.mParams[id] = {
                "p" + std::to_string(id), {"none", "a", "b", "c"},     0.25f * static_cast<float>(id % 4), 0.0f,
                id == 7 ? 32u : 0u,       static_cast<int32_t>(id % 4)};
        return fakes;
    }();
    return generator;
}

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
    return Fuzz::BuildWidgetElement(inData, inSize, kTags, Generator(), 8, CreateEffectScreenWidget,
                                    [](SmartComponent&) {});
}
