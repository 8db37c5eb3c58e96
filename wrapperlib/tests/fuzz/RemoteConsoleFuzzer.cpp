// Random console lines through RemoteController::RunCommand over a fake edit controller (three
// slots, a macro tree, the stand-alone application listening, and an editor with a button that has a
// slot and a text box). Every line must end with a reply,
// never an escaped exception or a crash, and the MIDI handed to the stand-alone application must be
// whole messages only. Lines of the "logs" command are skipped: they would turn on the logger's
// categories for the rest of the run.

#include "FuzzCheck.h"
#include "JuceFuzzSupport.h"

#include "Remote/ConsoleTestSupport.h"

#include "jucevelmoralib/src/core/Preset/IPresetManager.h"
#include "jucevelmoralib/src/declarative/RootViews.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/declarative/UIBuilder.h"
#include "jucevelmoralib/src/widgets/textbox/TextBox.h"
#include "jucevelmoralib/tests/declarative/MidiTestSupport.h"
#include "jucevelmoralib/tests/declarative/ParameterTestSupport.h"

#include "basictools/CLog.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

using Velmora::Fuzz::Check;
using namespace Velmora::WrapperLib;
using namespace Velmora::WrapperLib::Testing;

namespace {

// The length a status byte asks for; 0 for a System Exclusive message.
size_t ExpectedLength(uint8_t inStatus)
{
    if (inStatus < 0xC0 || (inStatus >= 0xE0 && inStatus < 0xF0) || inStatus == 0xF2)
        return 3;
    if (inStatus < 0xE0 || inStatus == 0xF1 || inStatus == 0xF3)
        return 2;
    return inStatus == 0xF0 ? 0 : 1;
}

bool IsWholeMessage(const std::vector<uint8_t>& inMessage)
{
    if (inMessage.empty() || inMessage[0] < 0x80)
        return false;
    const size_t length = ExpectedLength(inMessage[0]);
    if (length == 0)
        return inMessage.back() == 0xF7 &&
               std::find(inMessage.begin(), inMessage.end() - 1, 0xF7) == inMessage.end() - 1;
    return inMessage.size() == length;
}

// The editor the console's editor commands reach.
class EditorConsoleController : public FakeConsoleController
{
public:
    EditorConsoleController()
    {
        mButton.RegisterSlot<void()>("Open", Velmora::DeclarativeUI::e_void_void, [] {});
        auto& components = mBuilder.GetShared().GetComponents();
        components["MyButton"] = &mButton;
        components["Search"] = &mSearch;
    }
    Velmora::DeclarativeUI::UIBuilder* GetMainUIBuilder() const override { return &mBuilder; }
    Velmora::DeclarativeUI::ViewComp* GetConsoleRootView() const override { return &mRoot; }

    Velmora::JuceVelmoraLib::IPresetManager mPresets;
    Velmora::Testing::FakeMidiAssignmentManager mMidiManager;
    mutable Velmora::DeclarativeUI::ViewComp mRoot{"root"};
    mutable Velmora::Testing::WithFakeParameters<Velmora::DeclarativeUI::UIBuilder> mBuilder{mPresets, mMidiManager,
                                                                                             &mRoot, 0};
    Velmora::DeclarativeUI::SmartComponent mButton{"MyButton"};
    Velmora::JuceVelmoraLib::TextBox mSearch{"Search", {}};
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The console's answers to bad lines are also log lines: a campaign printed a hundred thousand.
    CLog::GetInstance().SetConsoleOutput(false);
    Velmora::Fuzz::StartJuceForTheRun();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* inData, size_t inSize)
{
    // Made after JUCE, so destroyed before its shutdown at exit.
    static EditorConsoleController fake;
    static EditorConsoleController* const controller = []
    {
        fake.mMappings[kMacro] = {kCutoff, 1'000'000};
        fake.mMappings[kCutoff] = {kMacro};
        fake.mMappings[1'000'000] = {1'000'001};
        return &fake;
    }();
    static RemoteController console(controller, "fuzz", false);

    const std::string text(reinterpret_cast<const char*>(inData), inSize);
    size_t start = 0;
    while (start <= text.size())
    {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        if (line.find("logs") != std::string::npos)
            continue;
        // What the fake records of a line goes before the next, so that a long run's memory stays flat.
        controller->mMidi.clear();
        controller->mChanges.clear();
        controller->mSmoothTransitions.clear();
        const std::string reply = console.RunCommand(line);
        for (const auto& message : controller->mMidi)
            Check(IsWholeMessage(message));
        (void)reply;
    }
    return 0;
}
