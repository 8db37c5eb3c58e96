#include "RoadKit.h"
#include "RoadSession.h"
#include "RoadSteps.h"

#include <cmath>
#include <sstream>

namespace VelmoraHost {
namespace {

// The undo history's buttons in the top bar of the 100 % editor.
constexpr int kUndoX = 802, kRedoX = 822, kHistoryX = 842;
// The history's list under its button: its box, and the row of the initial state.
constexpr EditorBox kHistoryBox{612, 48, 240, 200};
constexpr int kInitialRowX = 680, kInitialRowY = 85;
// A place where the resting pointer shows nothing: the empty status line.
constexpr int kQuietX = 500, kQuietY = 628;
// The boxes of the cutoff knob's look and of the preset toolbar with the undo buttons.
constexpr EditorBox kKnobBox{590, 120, 70, 70};
constexpr EditorBox kToolbarBox{470, 6, 380, 36};

// A click on a top-bar button held still, as the drag of no length whose gestures the host records:
// the value an undo or a redo gives the host must come inside one gesture of its own.
EditorStep Press(int inX)
{
    return At(EditorStep::kDrag, inX, kBarY);
}

// The pointer rests where it shows nothing, then the box must look as its reference.
std::vector<EditorStep> Looks(const Road& inRoad, const std::vector<std::pair<EditorBox, std::string>>& inLooks)
{
    std::vector<EditorStep> steps{At(EditorStep::kHover, kQuietX, kQuietY)};
    for (const auto& [box, reference] : inLooks)
        steps.push_back(Look(inRoad.mOptions, box, reference));
    return steps;
}

// A knob turn and a preset load, each undone and redone with the buttons of the editor's top bar:
// the knob, the toolbar, the host's values and texts and the engine go back and forth with them.
class UndoWalk
{
public:
    explicit UndoWalk(Road& ioRoad, juce::AudioPluginInstance& ioInstance) : mRoad(ioRoad), mInstance(ioInstance) {}
    ~UndoWalk()
    {
        if (mTwin != nullptr)
            mTwin->releaseResources();
    }
    UndoWalk(const UndoWalk&) = delete;
    UndoWalk& operator=(const UndoWalk&) = delete;

    std::vector<EditorStep> Steps()
    {
        const std::vector<EditorStep> initial = {
            Call([this] { return Capture(mInitial, mInitialCutoff, "before the turn"); })};
        const std::vector<EditorStep> turn = {
            At(EditorStep::kDrag, kCutoffX, kCutoffY, 0, 60),
            Call([this] { return Capture(mTurned, mTurnedCutoff, "after the turn"); }),
            Call([this] { return Moved(mInitial, mTurned, "the turn"); })};
        const std::vector<EditorStep> undoTurn = {
            Press(kUndoX), Call([this] { return Back(mInitial, mInitialCutoff, "the turn undone"); }),
            Call([this] { return Engine("the turn undone"); })};
        const std::vector<EditorStep> redoTurn = {
            Press(kRedoX), Call([this] { return Back(mTurned, mTurnedCutoff, "the turn redone"); }),
            Call([this] { return Engine("the turn redone"); })};
        const std::vector<EditorStep> load = {
            Click(kBrowsePageX, kBarY),
            Click(kBassTileX, kBassTileY),
            Click(kSecondRowX, kSecondRowY),
            Call([this] { return Capture(mLoaded, mLoadedCutoff, "after the load", &mTurned); }),
            Call([this] { return Moved(mTurned, mLoaded, "the load"); }),
            Call([this] { return Engine("the load", true); }),
            Call([this] { return Keep(mLoadedNote); })};
        const std::vector<EditorStep> undoLoad = {
            Click(kUndoX, kBarY), Call([this] { return Back(mTurned, mTurnedCutoff, "the load undone"); }),
            Call([this] { return Left(mLoadedNote, mUndoneNote, "the load undone", "of the loaded preset"); })};
        const std::vector<EditorStep> redoLoad = {
            Click(kRedoX, kBarY), Call([this] { return Back(mLoaded, mLoadedCutoff, "the load redone"); }),
            Call([this] { return Left(mUndoneNote, mRedoneNote, "the load redone", "with the load undone"); })};
        // The history's list: every step, the current one marked; a click on the initial state goes
        // back over both steps at once.
        const std::vector<EditorStep> history = {Click(kHistoryX, kBarY)};
        const std::vector<EditorStep> goBack = {
            Click(kInitialRowX, kInitialRowY),
            Call([this] { return Back(mInitial, mInitialCutoff, "back to the initial state"); }),
            Click(kHistoryX, kBarY)};
        return initial +
               Looks(mRoad, {{kKnobBox, "editor-undo-knob-initial-100.png"},
                             {kToolbarBox, "editor-undo-toolbar-initial-100.png"}}) +
               turn +
               Looks(mRoad, {{kKnobBox, "editor-undo-knob-turned-100.png"},
                             {kToolbarBox, "editor-undo-toolbar-turned-100.png"}}) +
               undoTurn +
               Looks(mRoad, {{kKnobBox, "editor-undo-knob-initial-100.png"},
                             {kToolbarBox, "editor-undo-toolbar-undone-100.png"}}) +
               redoTurn +
               Looks(mRoad, {{kKnobBox, "editor-undo-knob-turned-100.png"},
                             {kToolbarBox, "editor-undo-toolbar-turned-100.png"}}) +
               load + Looks(mRoad, {{kToolbarBox, "editor-undo-toolbar-loaded-100.png"}}) + undoLoad +
               Looks(mRoad, {{kToolbarBox, "editor-undo-toolbar-load-undone-100.png"}}) + redoLoad +
               Looks(mRoad, {{kToolbarBox, "editor-undo-toolbar-loaded-100.png"}}) + history +
               Looks(mRoad, {{kHistoryBox, "editor-undo-history-100.png"}}) + goBack;
    }

private:
    using Outcome = std::pair<bool, std::string>;
    // The longest a click's change may take to reach the host.
    static constexpr std::chrono::milliseconds kChangeLimit = kLoadLimit;

    std::string CutoffText() const
    {
        juce::AudioProcessorParameter* cutoff = Named(mInstance, "Cutoff");
        return cutoff != nullptr ? cutoff->getCurrentValueAsText().toStdString() : std::string("?");
    }

    // With inMovedFrom, once the host's values are no longer those (a preset load ends on the
    // message thread, on a busy machine after the click's settling pause).
    Outcome Capture(Values& outValues, std::string& outCutoff, const std::string& inWhen,
                    const Values* inMovedFrom = nullptr)
    {
        if (inMovedFrom != nullptr)
            WaitForLoad(mInstance, *inMovedFrom);
        outValues = ValuesOf(mInstance);
        outCutoff = CutoffText();
        return {Named(mInstance, "Cutoff") != nullptr, "the host shows Cutoff = \"" + outCutoff + "\" " + inWhen};
    }

    // The change moved the host's values: how many, and the cutoff's text.
    Outcome Moved(const Values& inBefore, const Values& inAfter, const std::string& inWhat)
    {
        int count = 0;
        const std::string seen = Differences(mInstance, inBefore, inAfter, count);
        return {count > 0, inWhat + ": " + seen};
    }

    // Every host value and the cutoff's text are those of an earlier stage again.
    Outcome Back(const Values& inWanted, const std::string& inCutoff, const std::string& inWhat)
    {
        WaitUntil([&] { return ValuesOf(mInstance) == inWanted && CutoffText() == inCutoff; }, kChangeLimit);
        int count = 0;
        const std::string seen = Differences(mInstance, inWanted, ValuesOf(mInstance), count);
        const std::string shown = CutoffText();
        const bool held = count == 0 && shown == inCutoff;
        return {held, inWhat + ": " + seen + ", the host shows Cutoff = \"" + shown + "\"" +
                          (shown == inCutoff ? "" : ", want \"" + inCutoff + "\"")};
    }

    // The engine plays the note as a twin instance does that the host gave the same values, bit for
    // bit: the twin has played every earlier note too, so both engines have the same past. The
    // note must also sound other than at the previous check when the host's values moved.
    // A whole preset reaches an engine at once, not as the host's smoothed changes: around a load
    // the twin takes the instance's state, as a host's session restore gives it.
    Outcome Engine(const std::string& inWhen, bool inByState = false)
    {
        if (mTwin == nullptr)
            mTwin = mRoad.Create();
        if (mTwin == nullptr)
            return {false, "engine " + inWhen + ": no twin instance"};
        int given = 0;
        const auto& mine = mInstance.getParameters();
        const auto& theirs = mTwin->getParameters();
        for (int i = 0; i < mine.size() && i < theirs.size(); ++i)
            given += theirs[i]->getValue() != mine[i]->getValue() ? 1 : 0;
        if (inByState)
        {
            const juce::MemoryBlock state = StateOf(mInstance);
            mTwin->setStateInformation(state.getData(), static_cast<int>(state.getSize()));
            WaitFor(std::chrono::milliseconds(1500));
            int apart = 0;
            const std::string seen = Differences(mInstance, ValuesOf(mInstance), ValuesOf(*mTwin), apart);
            if (apart != 0)
            {
                const std::optional<double> kept = StateFloat(ComponentState(state), "Cutoff");
                return {false, "engine " + inWhen + ": the twin restored from the state: " + seen +
                                   "; the state keeps Cutoff " + (kept ? std::to_string(*kept) : std::string("?")) +
                                   ", the host shows " + std::to_string(Named(mInstance, "Cutoff")->getValue()) +
                                   ", the twin " + std::to_string(Named(*mTwin, "Cutoff")->getValue())};
            }
        }
        else
            for (int i = 0; i < mine.size() && i < theirs.size(); ++i)
                if (theirs[i]->getValue() != mine[i]->getValue())
                    theirs[i]->setValueNotifyingHost(mine[i]->getValue());
        const juce::AudioBuffer<float> note = PlayProbeNote(mInstance);
        const juce::AudioBuffer<float> twin = PlayProbeNote(*mTwin);
        const std::string what = "engine " + inWhen + " (" + std::to_string(given) + " value(s) given to the twin" +
                                 (inByState ? " by the state" : "") + "): ";
        if (const std::string unheard = ProbeNoteUnheard(note, mInstance); !unheard.empty())
            return {false, what + unheard};
        const bool same = BitIdentical(note, twin);
        const bool moved = mLastNote.getNumSamples() == 0 || given == 0 || !BitIdentical(note, mLastNote);
        mLastNote = note;
        if (!same)
            return {false, what + "the note differs from the twin's"};
        return {moved, what + (moved ? "the note, heard at its pitch, matches the twin's, bit for bit"
                                     : "the note sounds as at the previous check")};
    }

    // The note of the last check, kept for a later stage that must sound the same.
    Outcome Keep(juce::AudioBuffer<float>& outNote)
    {
        outNote = mLastNote;
        return {outNote.getNumSamples() > 0, "kept the note for a later comparison"};
    }

    // The engine left the sound of the stage before: its note is not the earlier one (an engine that
    // kept the preset it had would play that one again). The note is kept in outNote.
    Outcome Left(const juce::AudioBuffer<float>& inEarlier, juce::AudioBuffer<float>& outNote,
                 const std::string& inWhen, const std::string& inEarlierWhen)
    {
        outNote = PlayProbeNote(mInstance);
        if (const std::string unheard = ProbeNoteUnheard(outNote, mInstance); !unheard.empty())
            return {false, "engine " + inWhen + ": " + unheard};
        const bool left = !BitIdentical(outNote, inEarlier);
        return {left, "engine " + inWhen + ": the note, heard at its pitch, " + (left ? "differs from" : "is still") +
                          " the note " + inEarlierWhen};
    }

    std::unique_ptr<juce::AudioPluginInstance> mTwin;
    juce::AudioBuffer<float> mLoadedNote, mUndoneNote, mRedoneNote;
    juce::AudioBuffer<float> mLastNote;
    Road& mRoad;
    juce::AudioPluginInstance& mInstance;
    Values mInitial, mTurned, mLoaded;
    std::string mInitialCutoff, mTurnedCutoff, mLoadedCutoff;
};

// The settings page's "150%" button under "Editor size".
constexpr int kSize150X = 107, kSize150Y = 155;
// The settings menu's "Resize Window" and its "Zoom In" in the 100 % editor; the menu's button,
// "Resize Window" and "Zoom Out" in the 150 % editor.
constexpr int kResizeWindowX = 798, kResizeWindowY = 135;
constexpr int kZoomInX = 955, kZoomInY = 152;
constexpr int kSettingsMenu150X = 1158, kSettingsMenu150Y = 35;
constexpr int kResizeWindow150X = 1197, kResizeWindow150Y = 202;
constexpr int kZoomOut150X = 1430, kZoomOut150Y = 200;

} // namespace

// The editor's size chosen on the settings page as a user does, with its size button: closed
// and opened again, the editor keeps that size, the page and the values, twice; an instance restored
// from the state opens at that size too (the size is the user's, the page the session's). The
// settings menu's "Zoom Out" then gives the 100 % editor, and its "Zoom In" the 150 % one again.
void SizeRoad(Road& ioRoad)
{
    const Cycle cycle(ioRoad);
    if (!cycle.Loaded())
        return;
    auto instance = ioRoad.Create();
    if (instance == nullptr)
        return;
    if (juce::AudioProcessorParameter* cutoff = Named(*instance, "Cutoff"))
        cutoff->setValueNotifyingHost(0.3f);
    const Values values = ValuesOf(*instance);
    const auto kept = [&](juce::AudioPluginInstance& inInstance, const std::string& inStage)
    {
        int count = 0;
        const std::string seen = Differences(inInstance, values, ValuesOf(inInstance), count);
        ioRoad.Check(count == 0, inStage + " values", seen + " from before the size change");
    };
    const auto sized = [&](const std::string& inStage, int inWidth, int inWanted = 1500)
    {
        ioRoad.Check(inWidth == inWanted, inStage + " size",
                     "width " + std::to_string(inWidth) + ", want " + std::to_string(inWanted));
    };
    ioRoad.Open(*instance, "choose", {Click(kSettingsPageX, kBarY), Click(kSize150X, kSize150Y)});
    kept(*instance, "choose");
    int width = 0;
    for (const std::string stage : {"reopen", "again"})
    {
        const juce::Image image = ioRoad.Open(*instance, stage, {}, &width);
        sized(stage, width);
        ioRoad.Picture(image, stage, "editor-settings-150.png");
        kept(*instance, stage);
    }

    const juce::MemoryBlock state = StateOf(*instance);
    auto restored = ioRoad.Create();
    if (restored == nullptr)
        return;
    restored->setStateInformation(state.getData(), static_cast<int>(state.getSize()));
    kept(*restored, "restore");
    const juce::Image image = ioRoad.Open(*restored, "restore", {}, &width);
    sized("restore", width);
    ioRoad.Picture(image, "restore", "editor-settings-150.png");

    ioRoad.Open(*restored, "zoom out",
                {Click(kSettingsMenu150X, kSettingsMenu150Y), Click(kResizeWindow150X, kResizeWindow150Y),
                 Click(kZoomOut150X, kZoomOut150Y)});
    ioRoad.Open(*restored, "zoomed out", {}, &width);
    sized("zoomed out", width, 1000);
    ioRoad.Open(
        *restored, "zoom in",
        {Click(kSettingsMenuX, kSettingsMenuY), Click(kResizeWindowX, kResizeWindowY), Click(kZoomInX, kZoomInY)});
    const juce::Image zoomed = ioRoad.Open(*restored, "zoomed in", {}, &width);
    sized("zoomed in", width);
    ioRoad.Picture(zoomed, "zoomed in", "editor-settings-150.png");
    kept(*restored, "zoomed in");
    instance->releaseResources();
    restored->releaseResources();
}

void UndoRoad(Road& ioRoad)
{
    const Cycle cycle(ioRoad);
    if (!cycle.Loaded())
        return;
    const std::string base = ioRoad.mOptions.mPng.substr(0, ioRoad.mOptions.mPng.size() - 4);
    SetRoadHost({}, base);
    auto instance = ioRoad.Create();
    if (instance == nullptr)
        return;
    {
        UndoWalk walk(ioRoad, *instance);
        ioRoad.Open(*instance, "undo", walk.Steps());
    }
    instance->releaseResources();
}

} // namespace VelmoraHost
