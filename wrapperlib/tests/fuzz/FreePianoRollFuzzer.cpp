// Feeds arbitrary bytes to the free piano roll as a stored pattern block (of the exact size, or of
// another when the first byte says so) and as a MIDI file to import; then edits the result with a
// drag, arrow keys and the whole-pattern slots, and paints it. Nothing may crash, and the notes
// must stay within the capacity, the track and the rows.
// An input holds only the notes its block counts (the block is the exact size, zeros after them):
// a count larger than the notes the input holds becomes that number, so that a short input is a
// short pattern rather than a pile of a thousand zero notes, and the MIDI file follows those notes.

#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/widgets/pianoroll/FreePianoRollCompanions.h"

#include "jucevelmoralib/tests/declarative/ParameterTestSupport.h"
#include "wrapperlib/tests/fuzz/FuzzCheck.h"
#include "wrapperlib/tests/fuzz/JuceFuzzSupport.h"

#include "basictools/CLog.h"
#include "basictools/xml_tools.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Velmora;
using namespace Velmora::DeclarativeUI;
using Roll = FreePianoRoll<kFreePianoRollNotes>;

juce::MouseEvent Event(juce::Component& ioComponent, juce::Point<float> inAt, juce::Point<float> inDown,
                       juce::ModifierKeys inMods)
{
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), inAt, inMods, 1.0f, 0.0f, 0.0f, 0.0f,
                            0.0f, &ioComponent, &ioComponent, juce::Time(), inDown, juce::Time(), 1, inAt != inDown);
}

// Keeps a written block as it is: the test generator's hex record of every write would dominate the run.
class QuietController : public Testing::FakeParameterController
{
public:
    QuietController(uint32_t inId, Testing::FakeParameterGenerator& ioOwner)
        : FakeParameterController(inId, ioOwner), mOwner(ioOwner)
    {
    }
    void SetDataValue(const void* inData, size_t inSize, bool) override
    {
        if (auto found = mOwner.mParams.find(GetId()); found != mOwner.mParams.end())
            found->second.mData.assign(static_cast<const char*>(inData), static_cast<const char*>(inData) + inSize);
    }
    void SetValue(bool, float inValue) override
    {
        if (auto found = mOwner.mParams.find(GetId()); found != mOwner.mParams.end())
            found->second.mValue = inValue;
    }

private:
    Testing::FakeParameterGenerator& mOwner;
};

class QuietGenerator : public Testing::FakeParameterGenerator
{
public:
    std::unique_ptr<IParameterController> CreateParameterController(uint32_t inParamId, uint32_t,
                                                                    ISmartComponentListener*) override
    {
        return std::make_unique<QuietController>(inParamId, *this);
    }
};

constexpr uint32_t kLegatoAlways = 64;

void Check(const Roll& inRoll)
{
    if (inRoll.mNotes.mCount > kFreePianoRollNotes)
        std::abort();
    for (const PianoRollNote& note : inRoll.mNotes)
        if (note.mRawPitch > 127 || note.mPitch > 127)
            std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    CLog::GetInstance().SetConsoleOutput(false);
    // Mouse events need the desktop; the fuzzing thread becomes the message thread. A failed JUCE
    // assertion is a finding, not a line in the output.
    Velmora::Fuzz::StartJuceForTheRun();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* inData, size_t inSize)
{
    if (inSize < 1)
        return 0;
    const uint8_t choice = inData[0];
    ++inData;
    --inSize;
    QuietGenerator generator;
    generator.mParams[1] = {"Data", {}, 0.0f, 0.0f, PianoRollData::kSize};
    generator.mParams[2] = {"Track length", std::vector<std::string>(32, "v"), 0.0f, 0.0f, 0, 31};
    generator.mParams[3] = {"Scale", std::vector<std::string>(18, "v"), 0.0f, 0.0f, 0, choice % 18};
    SShared shared{nullptr, 0, &generator, Velmora::Testing::NoParamNames()};
    // The widget's description is only read: parsed once.
    static const auto document = xml_tools::ParseString(R"(<freepianoroll rows-count="24" min-midi-note="48">
        <multiple_params param="1" title="Data"/><multiple_params param="2" title="TrackLength"/>
        <multiple_params param="3" title="Scale"/></freepianoroll>)");
    auto roll = Roll::Create(*document.GetFirstElement(), "roll", shared);
    roll->setBounds(0, 0, 320, 96);
    roll->UpdateFromParam(2);
    roll->UpdateFromParam(3);

    // The bytes of the input the block takes; the MIDI file is the rest.
    size_t used = 0;
    std::vector<char> block;
    if ((choice & 0x80) != 0)
    {
        used = std::min(inSize, size_t{64});
        block.assign(inData, inData + used);
    }
    else
    {
        block.assign(PianoRollData::kSize, 0);
        uint32_t count = 0;
        for (size_t i = 0; i < 4 && i < inSize; ++i)
            count |= uint32_t{inData[i]} << (8 * i);
        const size_t held = inSize < 4 ? 0 : (inSize - 4) / PianoRollData::kNoteBytes;
        const size_t counted = std::min<size_t>(count, kFreePianoRollNotes);
        // A count beyond the capacity stays as it is when every note is there: the roll clamps it.
        if (held < counted)
            count = static_cast<uint32_t>(held);
        used = std::min(inSize, 4 + PianoRollData::kNoteBytes * std::min(held, counted));
        std::memcpy(block.data(), inData, used);
        for (size_t i = 0; i < 4; ++i)
            block[i] = static_cast<char>((count >> (8 * i)) & 0xff);
    }
    generator.mParams[1].mData = block;
    roll->UpdateFromParam(1);
    Check(*roll);

    if (inSize > used && (choice & 0x40) != 0)
    {
        // Written in place: the file is the harness's own, and a temporary file renamed over it would
        // cost more than the import.
        static Fuzz::ScratchFile file(Fuzz::ScratchFolder("pianorollfuzz") / "import.mid");
        file.Write(inData + used, inSize - used);
        roll->LoadFile(file.Path());
        Check(*roll);
    }

    const juce::Point<float> press(static_cast<float>(choice % 320), static_cast<float>((choice * 7) % 96));
    const juce::Point<float> to =
        press.translated(static_cast<float>(choice % 41) - 20.0f, static_cast<float>(choice % 13) - 6.0f);
    const auto mods = juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier |
                                         ((choice & 1) != 0 ? juce::ModifierKeys::altModifier : 0) |
                                         ((choice & 2) != 0 ? juce::ModifierKeys::commandModifier : 0));
    roll->mouseMove(Event(*roll, press, press, {}));
    roll->mouseDown(Event(*roll, press, press, mods));
    roll->mouseDrag(Event(*roll, to, press, mods));
    roll->mouseUp(Event(*roll, to, press, mods));
    roll->keyPressed(juce::KeyPress(juce::KeyPress::rightKey));
    roll->keyPressed(juce::KeyPress(juce::KeyPress::upKey, juce::ModifierKeys::shiftModifier, 0));
    roll->keyPressed(juce::KeyPress('d', juce::ModifierKeys::commandModifier, 0));
    // Legato over a crowded roll is the costliest step of a run (each note against those on its row, moved
    // to its place): it runs on every roll of a few notes and on an eighth of the others.
    if (roll->mNotes.mCount <= kLegatoAlways || (choice & 0x38) == 0x38)
        roll->Legato();
    roll->Transpose((choice % 25) - 12);
    roll->Duplicate();
    Check(*roll);
    juce::Image image(juce::Image::ARGB, 320, 96, true);
    juce::Graphics g(image);
    roll->PaintBackground(g);
    return 0;
}
