// The free piano roll's editing cost at its capacity: 1,024 notes, one drag step of the selection
// (a fresh working copy, the move, the overlap rule) and a paint of the whole roll.

#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/widgets/pianoroll/FreePianoRoll.h"

#include "jucevelmoralib/tests/declarative/ParameterTestSupport.h"

#include "basictools/CLog.h"
#include "basictools/xml_tools.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace {

using namespace Velmora;
using namespace Velmora::DeclarativeUI;
using Roll = FreePianoRoll<kFreePianoRollNotes>;

juce::MouseEvent Event(juce::Component& ioComponent, juce::Point<float> inAt, juce::Point<float> inDown)
{
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), inAt,
                            juce::ModifierKeys::leftButtonModifier, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &ioComponent,
                            &ioComponent, juce::Time(), inDown, juce::Time(), 1, true);
}

void FullRollDragStepAndPaint(benchmark::State& ioState)
{
    CLog::GetInstance().SetConsoleOutput(false);
    const juce::ScopedJuceInitialiser_GUI juce;
    Testing::FakeParameterGenerator generator;
    generator.mParams[1] = {"Data", {}, 0.0f, 0.0f, PianoRollData::kSize};
    SShared shared{nullptr, 0, &generator};
    const auto document = xml_tools::ParseString(
        R"(<freepianoroll track-max-length="256"><multiple_params param="1" title="Data"/></freepianoroll>)");
    auto roll = Roll::Create(*document.GetFirstElement(), "roll", shared);
    roll->setBounds(0, 0, 1280, 512);
    PianoRollNotes notes;
    for (uint32_t i = 0; i < kFreePianoRollNotes; ++i)
    {
        PianoRollNote& note = notes.mNotes[i];
        note.mStart = static_cast<float>(i % 256);
        note.mLength = 0.75f;
        note.mPitch = note.mRawPitch = static_cast<uint8_t>(24 + (i * 7) % 80);
        note.mVelocity = 100;
        note.mFlags = PianoRollNote::kSelected;
    }
    notes.mCount = kFreePianoRollNotes;
    PianoRollData block;
    block.Pack(notes);
    generator.mParams[1].mData.assign(block.mBytes.begin(), block.mBytes.end());
    roll->UpdateFromParam(1);
    for (PianoRollNote& note : roll->mNotes)
        note.mFlags = PianoRollNote::kSelected;
    // On note 0, away from its edges: a move of the whole selection.
    const juce::Point<float> press(2.0f, 512.0f - (24 + 0.5f) * 4.0f);
    roll->mouseMove(Event(*roll, press, press));
    roll->mouseDown(Event(*roll, press, press));
    juce::Image picture(juce::Image::ARGB, 1280, 512, true, juce::SoftwareImageType());
    float offset = 0.0f;
    for (auto _ : ioState)
    {
        offset = offset > 40.0f ? 0.0f : offset + 3.0f;
        roll->mouseDrag(Event(*roll, press.translated(offset, -offset), press));
        juce::Graphics graphics(picture);
        roll->PaintBackground(graphics);
        benchmark::DoNotOptimize(roll->mWorking.mCount);
    }
    ioState.counters["notes"] = static_cast<double>(roll->mWorking.mCount);
}
BENCHMARK(FullRollDragStepAndPaint)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
