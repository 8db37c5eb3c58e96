// One 25 ms step of a patch bay with 32 hanging cables: every cable's physics and the test whether it
// moved enough to be drawn again. The bay is on the desktop, as only showing cables are stepped: it
// needs a display whose window-manager atoms exist (a bare virtual display has none until a client
// makes them; the GUI test program does so for itself). The 25 ms between steps are real and left
// out of the timing.

#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/widgets/cables/CableJacks.h"
#include "jucevelmoralib/src/widgets/cables/CableManager.h"

#include "jucevelmoralib/tests/declarative/ParameterTestSupport.h"

#include "basictools/CLog.h"
#include "basictools/xml_tools.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <chrono>
#include <string>
#include <thread>

namespace {

using namespace Velmora;
using namespace Velmora::DeclarativeUI;

constexpr int kCables = 32;

void ThirtyTwoCablesTimerStep(benchmark::State& ioState)
{
    CLog::GetInstance().SetConsoleOutput(false);
    const juce::ScopedJuceInitialiser_GUI juce;
    Testing::FakeParameterGenerator generator;
    std::vector<std::string> items{"none"};
    for (int k = 1; k <= kCables; ++k)
        items.push_back("Out " + std::to_string(k));
    std::string text = R"(<cablemanager param="100" nb-inputs=")" + std::to_string(kCables) + R"(" nb-outputs=")" +
                       std::to_string(kCables + 1) + R"(" none-index="0">)";
    for (int p = 0; p < kCables; ++p)
    {
        generator.mParams[100u + static_cast<uint32_t>(p)] = {"Dest " + std::to_string(p), items};
        if (p > 0)
            text += R"(<multiple_params param=")" + std::to_string(100 + p) + R"("/>)";
    }
    text += "</cablemanager>";
    SShared shared{nullptr, 0, &generator};
    const auto document = xml_tools::ParseString(text);
    auto bay = CableManager::Create(*document.GetFirstElement(), "bay", shared);
    bay->setSize(1200, 820);
    const auto add = [&](std::unique_ptr<SmartComponent> inJack, int inX, int inY)
    {
        inJack->setBounds(inX, inY, 20, 20);
        SmartComponent* jack = bay->AddSmartChild(std::move(inJack));
        bay->addAndMakeVisible(jack);
    };
    for (int p = 0; p < kCables; ++p)
        add(std::make_unique<CableInput>("bay In " + std::to_string(p + 1), 100u + static_cast<uint32_t>(p), 0, -1), 20,
            10 + 25 * p);
    for (int k = 0; k <= kCables; ++k)
        add(std::make_unique<CableOutput>("bay Out " + std::to_string(k + 1), items[static_cast<size_t>(k)],
                                          juce::Colour::fromHSV(static_cast<float>(k) / kCables, 0.8f, 0.9f, 1.0f)),
            1150, 10 + 24 * k);
    bay->InitAfterBuild();
    bay->addToDesktop(0);
    bay->setVisible(true);
    // Crossing cables: input p to output item (7p mod 32) + 1.
    for (int p = 0; p < kCables; ++p)
    {
        const uint32_t id = 100u + static_cast<uint32_t>(p);
        generator.mParams[id].mValue = static_cast<float>((7 * p) % kCables + 1) / static_cast<float>(kCables);
        bay->OnParamChanged(id);
    }
    for (auto _ : ioState)
    {
        ioState.PauseTiming();
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
        ioState.ResumeTiming();
        bay->timerCallback();
    }
    bay->removeFromDesktop();
}

BENCHMARK(ThirtyTwoCablesTimerStep)->Iterations(200)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
