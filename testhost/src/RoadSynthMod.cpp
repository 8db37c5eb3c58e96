// The synth and modulation pages, the undo history, the envelope editors, the tutorial, the macros
// and the keyboard as a musician works them: a table of rows, one per control and action, each
// driven as a hand does it (clicks, menu picks, Escape, typing, drags, notes) and checked by what the
// user perceives (the control's pixels, the host's texts, the gestures the host records, the undo
// history, what the engine plays), chained in one editor session per skin, then a new instance on
// the same folders.

#include "RoadAutomation.h"
#include "RoadKit.h"
#include "RoadSteps.h"

#include <algorithm>
#include <memory>

namespace VelmoraHost {
namespace {

using Outcome = std::pair<bool, std::string>;

// One row of the table: what the user does and what must follow, in order.
struct Row
{
    std::string mName;
    std::vector<EditorStep> mSteps;
};

// Places of the 100 % editor (1000 x 640).
constexpr int kSynthPageX = 186, kModPageX = 261;
constexpr int kHistoryX = 842;
constexpr int kHistoryInitialX = 680, kHistoryInitialY = 85;
constexpr int kResonanceX = 679;
constexpr int kAboutX = 936;
// The settings menu's "Tutorials", which open the list of tours.
constexpr int kTutorialsX = 798, kTutorialsY = 178;
// The same menu's "About", which opens the about panel as the toolbar's button does.
constexpr int kAboutItemX = 792, kAboutItemY = 210;
constexpr int kFirstStepsX = 362, kFirstStepsY = 258;
constexpr int kTourNextX = 941, kTourBackX = 865, kTourButtonsY = 511;
constexpr int kTourCloseX = 966, kTourCloseY = 338;
constexpr int kLightSkinX = 153, kLightSkinY = 105;
// A place where the resting pointer shows nothing: the empty status line.
constexpr int kQuietX = 500, kQuietY = 628;
// Boxes the looks compare.
constexpr EditorBox kUndoButtons{790, 12, 64, 24};
constexpr EditorBox kHistoryList{612, 48, 240, 200};
constexpr EditorBox kMatrixRows{10, 96, 580, 200};
constexpr EditorBox kDestinationList{600, 84, 390, 130};
constexpr EditorBox kEditorCorner{0, 48, 320, 150}; // what a popup darkens
constexpr EditorBox kTourBox{668, 316, 322, 222};
constexpr EditorBox kOscillators{8, 56, 570, 160};
constexpr EditorBox kMacros{10, 545, 230, 75};
constexpr EditorBox kKeyboardTop{900, 548, 90, 64};
constexpr EditorBox kKeyboardLow{248, 548, 200, 64};
constexpr EditorBox kAmpEnvelope{8, 240, 330, 80};
constexpr EditorBox kReleaseKnob{171, 296, 44, 44};
constexpr EditorBox kAttackKnob{3, 296, 44, 44};

EditorStep Say(const std::string& inText)
{
    return Call([inText] { return Outcome{true, inText}; });
}

// A step as the command line gives it: "--look", "--host-text", "--note", "--engine-follows"...
EditorStep Option(const std::string& inName, const std::string& inValue)
{
    EditorStep step;
    std::string error;
    if (!ParseRoadStep(inName, inValue, step, error) || !error.empty())
        return Call([=] { return Outcome{false, inName + " " + inValue + ": " + error}; });
    return step;
}

std::string BoxText(const EditorBox& inBox)
{
    return std::to_string(inBox.mX) + "," + std::to_string(inBox.mY) + "," + std::to_string(inBox.mWidth) + "," +
           std::to_string(inBox.mHeight);
}

EditorStep WithChange(EditorStep inStep, const EditorBox& inBox)
{
    inStep.mChanged.push_back(inBox);
    return inStep;
}

class SynthModTable
{
public:
    // inStart: the session the instance started with, which the undo row's host restores.
    SynthModTable(Road& ioRoad, juce::AudioPluginInstance& ioInstance, juce::MemoryBlock inStart)
        : mRoad(ioRoad), mInstance(ioInstance), mStart(std::move(inStart))
    {
    }

    // The dark skin's rows, then the light skin's (chosen on the settings page meanwhile).
    std::vector<Row> DarkRows()
    {
        return {
            {"undo: a knob turned right after a restore is one step of one name, undone from the initial state",
             {At(EditorStep::kDrag, kResonanceX, kCutoffY, 0, -40), Call([this] { return Restore(); }),
              Look(kUndoButtons, "synthmod-undo-cleared-100.png", true),
              At(EditorStep::kDrag, kCutoffX, kCutoffY, 0, 60), Look(kUndoButtons, "synthmod-undo-turned-100.png"),
              Click(kHistoryX, kBarY), Look(kHistoryList, "synthmod-undo-history-100.png"),
              Click(kHistoryInitialX, kHistoryInitialY), Option("--host-text", "Cutoff=20.00 kHz"),
              Click(kHistoryX, kBarY)}},
            {"amp envelope: a drag of the release point is one gesture the host records; the Release knob follows",
             {WithChange(At(EditorStep::kDrag, 53, 307, 60, 0), kReleaseKnob)}},
            {"amp envelope at full sustain: a drag of the peak's corner is the attack's",
             {WithChange(At(EditorStep::kDrag, 24, 254, 40, 0), kAttackKnob)}},
            {"modulation page: after a menu, a typed amount reaches the clicked slot and no focus frame stays",
             {Click(kModPageX, kBarY), Click(324, 283), Click(290, 520), Click(567, 283),
              Keys(EditorStep::kType, "-100"), Keys(EditorStep::kKey, "Return"),
              Option("--host-text", "Mod 4 Destination=Amp"), Option("--host-text", "Mod 4 Amount=-100 %"),
              Option("--host-text", "Mod 1 Amount=0 %"), Look(kMatrixRows, "synthmod-mod-typed-100.png")}},
            {"modulation page: Escape on the add row's menu claims no slot",
             {Call([this] { return Keep(); }), Click(765, 101), Keys(EditorStep::kKey, "Escape"),
              Call([this] { return Kept("the menu closed with Escape"); }),
              Look(kDestinationList, "synthmod-mod-add-escaped-100.png")}},
            {"modulation page: a pick on the add row gives the first empty slot its source and the shown destination",
             {Click(765, 101), Click(638, 163), Option("--host-text", "Mod 2 Source=LFO 1"),
              Option("--host-text", "Mod 2 Destination=Cutoff"),
              Look(kDestinationList, "synthmod-mod-add-picked-100.png")}},
            {"tutorial list: it opens over the darkened editor, and a click beside it closes it",
             {Click(kSynthPageX, kBarY), Click(kSettingsMenuX, kSettingsMenuY), Click(kTutorialsX, kTutorialsY),
              Look(kEditorCorner, "synthmod-darkened-100.png"), Click(100, 600),
              Look(kEditorCorner, "synthmod-undarkened-100.png"), Click(kSettingsMenuX, kSettingsMenuY),
              Click(kTutorialsX, kTutorialsY)}},
            {"tutorial: over an edited preset the tour starts at once, and Back shows a step's own page",
             {Click(kFirstStepsX, kFirstStepsY), Look(kTourBox, "synthmod-tour-step1-100.png"),
              Option("--host-text", "Cutoff=20.00 kHz"), Click(kTourNextX, kTourButtonsY),
              Click(kTourNextX, kTourButtonsY), Click(kTourBackX, kTourButtonsY),
              Look(kOscillators, "synthmod-tour-back-100.png")}},
            {"tutorial: the step text wraps inside its box, clear of the scroll bar",
             {Click(kTourNextX, kTourButtonsY), Click(kTourNextX, kTourButtonsY), Click(kTourNextX, kTourButtonsY),
              Look(kTourBox, "synthmod-tour-step5-100.png"), Click(kTourCloseX, kTourCloseY)}},
            {"about panel: it opens over the darkened editor, and a click on it closes it",
             {Click(kAboutX, kBarY), Look(kEditorCorner, "synthmod-darkened-100.png"), Click(500, 300),
              Look(kEditorCorner, "synthmod-undarkened-100.png")}},
            {"about panel: the settings menu's About opens it too",
             {Click(kSettingsMenuX, kSettingsMenuY), Click(kAboutItemX, kAboutItemY),
              Look(kEditorCorner, "synthmod-darkened-100.png"), Click(500, 300),
              Look(kEditorCorner, "synthmod-undarkened-100.png")}},
            {"macros: a macro without a target shows its number, and the host lists it so",
             {Look(kMacros, "synthmod-macros-100.png"), Call([this] { return HostNames(); })}},
            {"host automation of a macro: the plug-in keeps its last value, and the engine its target's",
             {Automate("Brightness,20,600"), Option("--engine-restored", "Brightness,Cutoff")}},
            {"keyboard: the top C is a whole key, lit by its note",
             {Option("--note", "96,100,300"), Look(kKeyboardTop, "synthmod-keyboard-top-100.png")}},
            {"computer keyboard: in a plug-in host the letter keys play no note (the stand-alone application's)",
             {Click(kQuietX, kQuietY), Keys(EditorStep::kKey, "a"),
              Look(kKeyboardLow, "synthmod-keyboard-low-100.png")}},
        };
    }

    std::vector<Row> LightRows()
    {
        return {
            {"light skin: chosen on the settings page, the envelope editors' points show on their screen",
             {Click(kSettingsPageX, kBarY), Click(kLightSkinX, kLightSkinY), Call([] { return Rebuilt(); }),
              Click(kSynthPageX, kBarY), Look(kAmpEnvelope, "synthmod-light-envelope-100.png", true)}},
            {"light skin: the tour's step title reads on its panel",
             {Click(kSettingsMenuX, kSettingsMenuY), Click(kTutorialsX, kTutorialsY), Click(kFirstStepsX, kFirstStepsY),
              Look(kTourBox, "synthmod-light-tour-100.png"), Click(kTourCloseX, kTourCloseY)}},
            {"light skin: the macros and the keyboard", {Look({10, 545, 600, 75}, "synthmod-light-keys-100.png")}},
        };
    }

    // Every row's steps behind the row's name.
    static std::vector<EditorStep> Steps(const std::vector<Row>& inRows)
    {
        std::vector<EditorStep> steps;
        for (const Row& row : inRows)
        {
            steps.push_back(Say("row: " + row.mName));
            steps.insert(steps.end(), row.mSteps.begin(), row.mSteps.end());
        }
        return steps;
    }

    EditorStep Look(const EditorBox& inBox, const std::string& inReference, bool inWait = false)
    {
        return Option(inWait ? "--wait-look" : "--look",
                      BoxText(inBox) + "," + (std::filesystem::path(mRoad.mOptions.mPictures) / inReference).string());
    }

private:
    // The editor builds itself again in the skin chosen, on the host's loop.
    static Outcome Rebuilt()
    {
        WaitFor(std::chrono::milliseconds(1500));
        return {true, "the editor rebuilt in the skin chosen"};
    }

    static EditorStep Automate(const std::string& inText)
    {
        EditorStep step;
        if (!ParseEditorAutomation(inText, step))
            return Call([=] { return Outcome{false, "--automate " + inText + " does not read"}; });
        return step;
    }

    // The host restores the session the instance started with, as a host opening a project does:
    // the history is cleared, and what the user does next is kept all the same.
    Outcome Restore()
    {
        mInstance.setStateInformation(mStart.getData(), static_cast<int>(mStart.getSize()));
        return {true, "the host restores the session it started with"};
    }

    Outcome Keep()
    {
        mKept = ValuesOf(mInstance);
        return {true, "kept the host's values"};
    }

    Outcome Kept(const std::string& inWhen)
    {
        int count = 0;
        const std::string seen = Differences(mInstance, mKept, ValuesOf(mInstance), count);
        return {count == 0, inWhen + ": " + seen};
    }

    // The host lists each macro as the editor shows it: by its name, or by its number without one.
    Outcome HostNames()
    {
        std::vector<std::string> macros;
        for (const std::string name : {"Brightness", "Macro 2", "Macro 3", "Movement", "Timbre", "Time"})
            if (Named(mInstance, name) != nullptr)
                macros.push_back(name);
        std::string seen;
        for (const std::string& name : macros)
            seen += (seen.empty() ? "" : ", ") + name;
        const std::vector<std::string> wanted = {"Brightness", "Macro 2", "Macro 3", "Movement"};
        return {macros == wanted, "the host lists the macros " + seen};
    }

    Road& mRoad;
    juce::AudioPluginInstance& mInstance;
    const juce::MemoryBlock mStart;
    Values mKept;
};

} // namespace

void SynthModRoad(Road& ioRoad)
{
    const Cycle cycle(ioRoad);
    if (!cycle.Loaded())
        return;
    const std::string base = ioRoad.mOptions.mPng.substr(0, ioRoad.mOptions.mPng.size() - 4);
    SetRoadHost([&ioRoad] { return ioRoad.Create(); }, base);
    auto instance = ioRoad.Create();
    if (instance == nullptr)
        return;
    size_t rows = 0;
    {
        SynthModTable table(ioRoad, *instance, StateOf(*instance));
        const std::vector<Row> dark = table.DarkRows();
        const std::vector<Row> light = table.LightRows();
        ioRoad.Open(*instance, "dark", SynthModTable::Steps(dark));
        ioRoad.Open(*instance, "light", SynthModTable::Steps(light));
        rows = dark.size() + light.size();

        // A new instance on the same folders: the skin the user chose, macros without a name, and a
        // history with nothing to undo.
        auto later = ioRoad.Create();
        if (later != nullptr)
        {
            ioRoad.Open(*later, "new",
                        SynthModTable::Steps({{"a new instance on the same folders: the light skin, the unnamed "
                                               "macros, nothing to undo",
                                               {At(EditorStep::kHover, kQuietX, kQuietY),
                                                table.Look(kMacros, "synthmod-new-macros-100.png"),
                                                table.Look(kUndoButtons, "synthmod-new-undo-100.png")}}}));
            later->releaseResources();
            ++rows;
        }
    }
    ioRoad.Check(rows > 0, "synthmod rows", std::to_string(rows) + " row(s) driven");
    instance->releaseResources();
}

} // namespace VelmoraHost
