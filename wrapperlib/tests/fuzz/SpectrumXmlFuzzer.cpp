// Feeds arbitrary XML to the creators of the spectrum and the EQ spectrum: the first byte picks the
// tag, over a small table of fake parameters (stream records, engine curves, plain values). A
// refusal must be an exception of the standard family; a widget that is accepted is built, laid
// out, notified of every parameter, ticked, clicked and dragged and painted, which must neither
// crash nor hang.

#include "jucevelmoralib/src/declarative/IViewControlled.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/widgets/displays/SignalDisplays.h"

#include "jucevelmoralib/tests/declarative/ParameterTestSupport.h"
#include "wrapperlib/tests/fuzz/WidgetXmlFuzzSupport.h"

#include "basictools/CLog.h"
#include "basictools/xml_tools.h"
#include "wrapperlib/tests/fuzz/FuzzCheck.h"
#include "wrapperlib/tests/fuzz/JuceFuzzSupport.h"

#include "wrapperlib/src/Params/FeedbackStream.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <exception>
#include <string_view>

namespace {

using namespace Velmora;
using namespace Velmora::DeclarativeUI;

constexpr std::array<const char*, 2> kTags{"eq_spectrum", "spectrum"};

WrapperLib::FeedbackStream& Stream()
{
    static WrapperLib::FeedbackStream stream;
    static const bool rated = (stream.SetRate(48000.0f), true);
    (void)rated;
    return stream;
}

// 0 … 3 stream records, 4 … 5 engine curves of 120 values, 6 … 11 plain parameters.
Testing::FakeParameterGenerator& Generator()
{
    static Testing::FakeParameterGenerator generator = []
    {
        Testing::FakeParameterGenerator fakes;
        fakes.mStoreWrites = true;
        for (uint32_t id = 0; id < 12; ++id)
            fakes.mParams[id] = {
                "p" + std::to_string(id), {"none", "a", "b"}, 0.1f * static_cast<float>(id % 10), 0.5f};
        const auto address = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(&Stream()));
        for (uint32_t id = 0; id < 4; ++id)
        {
            fakes.mParams[id].mDataSize = 8;
            fakes.mParams[id].mData.resize(8);
            std::memcpy(fakes.mParams[id].mData.data(), &address, 8);
        }
        for (uint32_t id = 4; id < 6; ++id)
        {
            // A stream slot reads a block's first eight bytes as a record's address: the curves start
            // at 0 dB, a null address, so that binding one as a stream unbinds it.
            std::vector<float> curve(120, -6.0f * static_cast<float>(id));
            curve[0] = curve[1] = 0.0f;
            fakes.mParams[id].mDataSize = curve.size() * sizeof(float);
            fakes.mParams[id].mData.resize(fakes.mParams[id].mDataSize);
            std::memcpy(fakes.mParams[id].mData.data(), curve.data(), fakes.mParams[id].mDataSize);
        }
        fakes.mParams[6].mMapping.SetRange(20.0f, 20000.0f);
        fakes.mParams[7].mMapping.SetRange(-24.0f, 24.0f);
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
    return Fuzz::BuildWidgetElement(inData, inSize, kTags, Generator(), 12, CreateSignalDisplayWidget,
                                    [](SmartComponent& ioWidget)
                                    {
                                        if (auto* timer = dynamic_cast<juce::Timer*>(&ioWidget))
                                            timer->timerCallback();
                                        const auto source = juce::Desktop::getInstance().getMainMouseSource();
                                        const juce::Point<float> press(60.0f, 40.0f);
                                        const auto event = [&](juce::Point<float> inAt, int inClicks)
                                        {
                                            return juce::MouseEvent(
                                                source, inAt, juce::ModifierKeys::leftButtonModifier, 0.0f, 0.0f, 0.0f,
                                                0.0f, 0.0f, &ioWidget, &ioWidget, juce::Time(), press, juce::Time(),
                                                inClicks, inAt != press);
                                        };
                                        ioWidget.mouseDown(event(press, 1));
                                        ioWidget.mouseDrag(event({200.0f, -90.0f}, 1));
                                        ioWidget.mouseUp(event({200.0f, -90.0f}, 1));
                                        ioWidget.mouseDoubleClick(event(press, 2));
                                    });
}
