#include "Roads.h"

#include "RoadKit.h"

#include "basictools/testing/DesktopLock.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>

#include <thread>

namespace fs = std::filesystem;

namespace VelmoraHost {
namespace {

// Places of the 100 % editor (1000 x 640) that the roads click.
constexpr int kSaveX = 748;
constexpr int kSearchX = 400, kSearchY = 80;
constexpr int kClearSearchX = 716;
// The settings menu of a user preset and its "Save Preset".
constexpr EditorBox kSettingsMenu{762, 38, 152, 184};
constexpr int kSavePresetItemX = 805, kSavePresetItemY = 46;
constexpr int kLightSkinX = 153, kLightSkinY = 105;
// Another instance's change reaches the browser's filters within the watch of its database (5 s).
constexpr int kRefreshWaitMs = 6000;

// The save popup and the message popup over it, each in the middle of the editor, the message's
// "Cancel", the refusal's "Ok" and the save popup's "Cancel".
constexpr EditorBox kSavePopupBox{320, 176, 360, 288};
constexpr EditorBox kMessagePopupBox{320, 252, 360, 136};
constexpr int kMessageCancelX = 528, kMessageButtonY = 364;
constexpr int kRefusalOkX = 624, kRefusalOkY = 281;
constexpr int kSaveCancelX = 527, kSaveCancelY = 363;

// The save popup from the toolbar, a name typed over the proposed one once the name field has the
// focus (half a second after the opening), and Return.
std::vector<EditorStep> SaveAs(const std::string& inName)
{
    const auto focus = []
    {
        WaitFor(std::chrono::milliseconds(600));
        return std::pair<bool, std::string>{true, "waited for the name field's focus"};
    };
    return {Click(kSaveX, kBarY), Call(focus), Keys(EditorStep::kType, inName), Keys(EditorStep::kKey, "Return")};
}

size_t FileCount()
{
    size_t count = 0;
    std::error_code error;
    if (const char* data = std::getenv("XDG_DATA_HOME"))
        for (fs::recursive_directory_iterator it(data, error), end; !error && it != end; it.increment(error))
            count += it->is_regular_file(error) ? 1 : 0;
    return count;
}

// Rows of the "Bass" type's list whose presets play every note at its pitch: "Sine Sub Bass" and
// "Chip Bass" ("Acid Line", the first, glides a little).
constexpr int kSineSubRowY = 498;
constexpr int kBassRowsY[] = {kSineSubRowY, kSecondRowY};

// How the host's audio device plays while the user works, before the phrase at the pace: in real
// time, unless the pace has its pauses or its loaded machine.
Pace DevicePace(Pace inPace)
{
    return inPace == Pace::kFast ? Pace::kRealTime : inPace;
}

// A preset load and a restore while the host's audio device runs, then the phrase at each pace
// (Pace): in the editor (open on the browser page, the "Bass" type chosen) the user clicks a row,
// and the phrase plays once the load has ended; a new instance restored from the instance's state
// at once, which plays the phrase right after; and a new instance, which plays it at once. Every
// phrase must be heard at its pitches; a load's and a restore's not as the default preset's.
void CheckPacedSounds(Road& ioRoad, juce::AudioPluginInstance& ioInstance, const juce::AudioBuffer<float>& inDefault)
{
    using Outcome = std::pair<bool, std::string>;
    std::vector<EditorStep> loads;
    for (size_t row = 0; row < std::size(kPaces); ++row)
    {
        const Pace pace = kPaces[row];
        const std::string stage = "loaded (" + PaceName(pace) + ")";
        auto playback = std::make_shared<std::unique_ptr<BackgroundPlayback>>();
        auto before = std::make_shared<Values>();
        loads.push_back(Call(
            [&ioInstance, playback, before, pace]
            {
                *before = ValuesOf(ioInstance);
                *playback = std::make_unique<BackgroundPlayback>(ioInstance, DevicePace(pace));
                const bool playing = (*playback)->WaitUntilPlaying(HostLoopFor);
                return Outcome{playing, "the host plays (" + PaceName(pace) + ")" + (playing ? "" : ": no block came")};
            }));
        loads.push_back(Click(kSecondRowX, kBassRowsY[row % std::size(kBassRowsY)]));
        loads.push_back(Call(
            [&ioRoad, &ioInstance, &inDefault, playback, before, pace, stage]
            {
                const bool loaded = WaitForLoad(ioInstance, *before);
                playback->reset();
                ioRoad.CheckSound(stage, ioInstance, ioRoad.Sound(ioInstance, pace), Pitches::kPreset, &inDefault,
                                  "with the default preset");
                return Outcome{loaded, loaded ? "the preset loaded" : "no preset loaded"};
            }));
    }
    ioRoad.Open(ioInstance, "loads", loads);

    // A host opening a session restores each instance as soon as it has made it, its device running.
    const juce::MemoryBlock state = StateOf(ioInstance);
    for (const Pace pace : kPaces)
    {
        auto restored = ioRoad.Create(false);
        if (restored == nullptr)
            return;
        const std::string stage = "restored (" + PaceName(pace) + ")";
        {
            const BackgroundPlayback playing(*restored, DevicePace(pace));
            ioRoad.Check(playing.WaitUntilPlaying(HostLoopFor), stage + " playing", "the host plays");
            restored->setStateInformation(state.getData(), static_cast<int>(state.getSize()));
        }
        ioRoad.CheckSound(stage, *restored, ioRoad.Sound(*restored, pace), Pitches::kPreset, &inDefault,
                          "with the default preset");
        restored->releaseResources();
    }
    for (const Pace pace : kPaces)
    {
        auto made = ioRoad.Create(false);
        if (made == nullptr)
            return;
        ioRoad.CheckSound("new (" + PaceName(pace) + ")", *made, ioRoad.Sound(*made, pace), Pitches::kPhrase);
        made->releaseResources();
    }
}

// The module loaded for a road, a new instance with its values, and the default preset's phrase as
// another new instance plays it, heard at its pitches ("default sound"). The instance goes before
// the module.
struct DefaultStart
{
    explicit DefaultStart(Road& ioRoad) : mCycle(ioRoad)
    {
        if (!mCycle.Loaded())
            return;
        auto first = ioRoad.Create();
        auto fresh = ioRoad.Create();
        if (first == nullptr || fresh == nullptr)
            return;
        mInitial = ValuesOf(*first);
        mDefaultSound = ioRoad.Sound(*fresh);
        ioRoad.CheckSound("default", *fresh, mDefaultSound, Pitches::kPhrase);
        mInstance = std::move(first);
    }

    const Cycle mCycle;
    std::unique_ptr<juce::AudioPluginInstance> mInstance;
    Values mInitial;
    juce::AudioBuffer<float> mDefaultSound;
};

// The browser's "Bass" type and its second row, "Chip Bass"; next and previous in the toolbar step
// through the filtered list; the state of the instance loads it into a new one.
void PresetRoad(Road& ioRoad)
{
    const DefaultStart start(ioRoad);
    if (start.mInstance == nullptr)
        return;
    juce::AudioPluginInstance* const first = start.mInstance.get();
    const Values& initial = start.mInitial;
    const juce::AudioBuffer<float>& initialSound = start.mDefaultSound;

    const juce::Image loaded = ioRoad.Open(*first, "load",
                                           {Click(kBrowsePageX, kBarY), Click(kBassTileX, kBassTileY),
                                            Click(kSecondRowX, kSecondRowY), Click(kRestX, kRestY)});
    ioRoad.Picture(loaded, "load", "editor-browser-load-100.png");
    const Values chipBass = ValuesOf(*first);
    int count = 0;
    std::string seen = Differences(*first, initial, chipBass, count);
    ioRoad.Check(count > 0, "load values", seen + " from the default preset");
    ioRoad.CheckSound("load", *first, ioRoad.Sound(*first), Pitches::kPreset, &initialSound, "with the default preset");

    // The editor opens again on the browser page: a preset does not hold the page.
    const juce::Image next = ioRoad.Open(*first, "next", {Click(kNextX, kBarY)});
    ioRoad.Picture(next, "next", "editor-browser-next-100.png");
    const Values nextValues = ValuesOf(*first);
    seen = Differences(*first, chipBass, nextValues, count);
    ioRoad.Check(count > 0, "next values", seen + " from the loaded preset");

    const juce::Image previous = ioRoad.Open(*first, "previous", {Click(kPreviousX, kBarY)});
    ioRoad.Picture(previous, "previous", "editor-browser-load-100.png");
    seen = Differences(*first, chipBass, ValuesOf(*first), count);
    ioRoad.Check(count == 0, "previous values", seen + " from the preset loaded first");

    // The host saves the session and opens it in a new instance.
    const juce::MemoryBlock state = StateOf(*first);
    auto restored = ioRoad.Create();
    if (restored == nullptr)
        return;
    restored->setStateInformation(state.getData(), static_cast<int>(state.getSize()));
    seen = Differences(*restored, chipBass, ValuesOf(*restored), count);
    ioRoad.Check(count == 0, "restore values", seen + " from the saved instance");
    ioRoad.CheckSound("restore", *restored, ioRoad.Sound(*restored), Pitches::kPreset, &initialSound,
                      "with the default preset");
    const juce::Image shown = ioRoad.Open(*restored, "restore", {});
    ioRoad.Picture(shown, "restore", "editor-browser-restored-100.png");
    const int differing = shown.isValid() && loaded.isValid() ? DifferingPixels(loaded, shown, kToolbarName) : -1;
    ioRoad.Check(differing == 0, "restore name",
                 "the toolbar's name differs in " + std::to_string(differing) + " pixel(s) from the saved instance's");
    restored->releaseResources();
    first->releaseResources();
}

// "Chip Bass" loaded from the browser's "Bass" type, then loads, restores and new instances at each
// of the host's paces (CheckPacedSounds).
void PacesRoad(Road& ioRoad)
{
    const DefaultStart start(ioRoad);
    if (start.mInstance == nullptr)
        return;
    ioRoad.Open(*start.mInstance, "browse",
                {Click(kBrowsePageX, kBarY), Click(kBassTileX, kBassTileY), Click(kSecondRowX, kSecondRowY)});
    ioRoad.Check(WaitForLoad(*start.mInstance, start.mInitial), "browse load", "\"Chip Bass\" loaded");
    CheckPacedSounds(ioRoad, *start.mInstance, start.mDefaultSound);
    start.mInstance->releaseResources();
}

// Of the files of the program data, those named inName; the check says where they are.
void CheckSaved(Road& ioRoad, const std::string& inStage, const std::string& inName)
{
    const std::vector<fs::path> files = FilesNamed(inName);
    ioRoad.Check(!files.empty(), inStage + " file",
                 files.empty() ? "no file named \"" + inName + "\" in the program data" : files.front().string());
}

// The written time of the one file named inName, or none.
std::optional<fs::file_time_type> WrittenAt(const std::string& inName)
{
    const std::vector<fs::path> files = FilesNamed(inName);
    std::error_code error;
    if (files.size() != 1)
        return std::nullopt;
    const fs::file_time_type time = fs::last_write_time(files[0], error);
    return error ? std::nullopt : std::optional(time);
}

// The save popup's keys and answers once ".." was refused: Escape closes it with nothing written; a
// blank typed after the name is not part of the file's name; the name of a preset of the bank asks
// before anything is written, and after Cancel or Escape the typing goes on in the popup.
void KeysOfTheSavePopup(Road& ioRoad, juce::AudioPluginInstance& ioInstance)
{
    // The refusal of ".." answered, the popup cancelled.
    ioRoad.Open(ioInstance, "dismiss", {Click(kRefusalOkX, kRefusalOkY), Click(kSaveCancelX, kSaveCancelY)});
    const size_t files = FileCount();
    std::vector<EditorStep> escape = SaveAs("Gone");
    escape.back() = Keys(EditorStep::kKey, "Escape");
    escape.push_back(Look(ioRoad.mOptions, kSavePopupBox, "editor-saveas-escape-100.png"));
    ioRoad.Open(ioInstance, "escape", escape);
    ioRoad.Check(FileCount() == files && FilesNamed("Gone").empty(), "escape files",
                 std::to_string(FileCount()) + " file(s) in the program data, " + std::to_string(files) +
                     " before \"Gone\" was typed");

    ioRoad.Open(ioInstance, "blank", SaveAs("Lead Line ") + std::vector{Click(kRestX, kRestY)});
    ioRoad.Check(FilesNamed("Lead Line").size() == 1 && FilesNamed("Lead Line ").empty(), "blank files",
                 std::to_string(FilesNamed("Lead Line").size()) + " file(s) named \"Lead Line\", " +
                     std::to_string(FilesNamed("Lead Line ").size()) + " named with the blank");

    // The name of a preset of the bank asks first: Cancel brings the popup back with the name typed
    // and the keys, the file stays as it was, and the name typed over it is saved.
    const std::optional<fs::file_time_type> before = WrittenAt("Road Bass");
    ioRoad.Open(ioInstance, "overwrite",
                SaveAs("Road Bass") +
                    std::vector{Look(ioRoad.mOptions, kMessagePopupBox, "editor-saveas-overwrite-100.png"),
                                Click(kMessageCancelX, kMessageButtonY),
                                Look(ioRoad.mOptions, kSavePopupBox, "editor-saveas-back-100.png"),
                                Keys(EditorStep::kType, "Bass Two"), Keys(EditorStep::kKey, "Return"),
                                Click(kRestX, kRestY)});
    ioRoad.Check(before.has_value() && WrittenAt("Road Bass") == before, "overwrite file",
                 before ? "\"Road Bass\" as it was" : "no single \"Road Bass\"");
    ioRoad.Check(FilesNamed("Bass Two").size() == 1, "overwrite other name",
                 std::to_string(FilesNamed("Bass Two").size()) + " file(s) named \"Bass Two\"");

    // Escape on the question is its Cancel: the popup is back as typed, with the keys.
    ioRoad.Open(ioInstance, "back escape",
                SaveAs("Road Bass") + std::vector{Keys(EditorStep::kKey, "Escape"),
                                                  Keys(EditorStep::kType, "Bass Three"),
                                                  Keys(EditorStep::kKey, "Return"), Click(kRestX, kRestY)});
    ioRoad.Check(before.has_value() && WrittenAt("Road Bass") == before, "back escape file",
                 before ? "\"Road Bass\" as it was" : "no single \"Road Bass\"");
    ioRoad.Check(FilesNamed("Bass Three").size() == 1, "back escape name",
                 std::to_string(FilesNamed("Bass Three").size()) + " file(s) named \"Bass Three\"");
}

// "Chip Bass" loaded from the browser and saved as "Road Bass": the browser lists it and shows its
// styles; "a/b" and ".." are refused with the popup's message and write nothing; after the module was
// unloaded and loaded again, a search finds the preset and loads its values.
void SaveAsRoad(Road& ioRoad)
{
    Values saved;
    {
        const Cycle cycle(ioRoad);
        if (!cycle.Loaded())
            return;
        auto instance = ioRoad.Create();
        if (instance == nullptr)
            return;
        const std::vector<EditorStep> load = {Click(kBrowsePageX, kBarY), Click(kBassTileX, kBassTileY),
                                              Click(kSecondRowX, kSecondRowY)};
        const juce::Image savedAs =
            ioRoad.Open(*instance, "save", load + SaveAs("Road Bass") + std::vector{Click(kRestX, kRestY)});
        ioRoad.Picture(savedAs, "save", "editor-saveas-100.png");
        CheckSaved(ioRoad, "save", "Road Bass");

        // The host turns the cutoff, and the settings menu's "Save Preset" saves the user preset in
        // place: its name loses the mark of the change, and the restart below loads the new cutoff.
        EditorStep turn;
        turn.mKind = EditorStep::kSet;
        turn.mParameter = "Cutoff";
        turn.mValue = 0.3f;
        const juce::Image menuSaved =
            ioRoad.Open(*instance, "menu save",
                        {turn, Click(kSettingsMenuX, kSettingsMenuY),
                         Look(ioRoad.mOptions, kSettingsMenu, "toolbar-settings-menu-user-100.png"),
                         Click(kSavePresetItemX, kSavePresetItemY), Click(kRestX, kRestY)});
        const int marked =
            savedAs.isValid() && menuSaved.isValid() ? DifferingPixels(savedAs, menuSaved, kToolbarName) : -1;
        ioRoad.Check(marked == 0, "menu save name",
                     "the toolbar's name differs in " + std::to_string(marked) + " pixel(s) from the saved one's");
        saved = ValuesOf(*instance);

        // The name field takes file-name characters only: the "/" of "a/b" never gets in, and the
        // preset is "ab", in its bank's folder beside "Road Bass".
        ioRoad.Picture(ioRoad.Open(*instance, "slash", SaveAs("a/b") + std::vector{Click(kRestX, kRestY)}), "slash",
                       "editor-saveas-slash-100.png");
        const std::vector<fs::path> slashed = FilesNamed("ab");
        const std::vector<fs::path> road = FilesNamed("Road Bass");
        const bool beside =
            slashed.size() == 1 && road.size() == 1 && slashed[0].parent_path() == road[0].parent_path();
        ioRoad.Check(beside && FilesNamed("a").empty() && FilesNamed("b").empty(), "slash files",
                     beside ? "\"ab\" beside \"Road Bass\", no \"a\" or \"b\""
                            : "no single \"ab\" beside \"Road Bass\"");
        // Last in this session: the refusal's message stays open over the save popup.
        // ".." would name the bank's folder: the popup refuses it with its message and writes nothing.
        const size_t files = FileCount();
        ioRoad.Picture(ioRoad.Open(*instance, "dots", SaveAs("..")), "dots", "editor-saveas-dots-100.png");
        ioRoad.Check(FileCount() == files, "dots files",
                     std::to_string(FileCount()) + " file(s) in the program data, " + std::to_string(files) +
                         " before \"..\" was typed");
        KeysOfTheSavePopup(ioRoad, *instance);
        instance->releaseResources();
    }
    const Cycle cycle(ioRoad);
    if (!cycle.Loaded())
        return;
    auto instance = ioRoad.Create();
    if (instance == nullptr)
        return;
    ioRoad.Picture(
        ioRoad.Open(*instance, "restart",
                    {Click(kBrowsePageX, kBarY), Click(kSearchX, kSearchY), Keys(EditorStep::kType, "Road"),
                     Keys(EditorStep::kKey, "Escape"), Click(kSecondRowX, kFirstRowY), Click(kRestX, kRestY)}),
        "restart", "editor-saveas-restart-100.png");
    int count = 0;
    const std::string seen = Differences(*instance, saved, ValuesOf(*instance), count);
    ioRoad.Check(count == 0, "restart values", seen + " from the instance that saved it");
    instance->releaseResources();
}

// Two instances at once: the second one's browser is open on a search for "Shared" while the first
// one's editor, opened over it, saves "Shared One"; the second one's list shows it after its
// refresh (the database's watch updates the filters alone; the list follows the user's search). The second then saves
// "Shared Two", and the first one's browser lists both.
void InstancesRoad(Road& ioRoad)
{
    const Cycle cycle(ioRoad);
    if (!cycle.Loaded())
        return;
    auto first = ioRoad.Create();
    auto second = ioRoad.Create();
    if (first == nullptr || second == nullptr)
        return;
    const std::vector<EditorStep> search = {Click(kBrowsePageX, kBarY), Click(kSearchX, kSearchY),
                                            Keys(EditorStep::kType, "Shared"), Keys(EditorStep::kKey, "Escape")};
    const auto saveInFirst = [&]
    {
        ioRoad.Picture(ioRoad.Open(*first, "first", SaveAs("Shared One") + std::vector{Click(kRestX, kRestY)}), "first",
                       "editor-instances-first-100.png");
        return std::pair<bool, std::string>{true, "the first instance's editor opened, saved and closed"};
    };
    const auto wait = []
    {
        WaitFor(std::chrono::milliseconds(kRefreshWaitMs));
        return std::pair<bool, std::string>{true, "waited for the browser's refresh"};
    };
    // The user's refresh: the search emptied with its cross and typed again.
    const std::vector<EditorStep> refresh = {Click(kClearSearchX, kSearchY), Click(kSearchX, kSearchY),
                                             Keys(EditorStep::kType, "Shared"), Keys(EditorStep::kKey, "Escape")};
    ioRoad.Picture(
        ioRoad.Open(*second, "second",
                    search + std::vector{Call(saveInFirst), Call(wait)} + refresh + std::vector{Click(kRestX, kRestY)}),
        "second", "editor-instances-second-100.png");
    CheckSaved(ioRoad, "first", "Shared One");
    ioRoad.Picture(ioRoad.Open(*second, "second-saves", SaveAs("Shared Two") + std::vector{Click(kRestX, kRestY)}),
                   "second-saves", "editor-instances-second-saves-100.png");
    CheckSaved(ioRoad, "second", "Shared Two");
    ioRoad.Picture(ioRoad.Open(*first, "first-lists", search + std::vector{Click(kRestX, kRestY)}), "first-lists",
                   "editor-instances-first-lists-100.png");
    first->releaseResources();
    second->releaseResources();
}

// The host moves a parameter; on the settings page the light skin is chosen (the editor rebuilds);
// the editor closes and opens again on the same page, skin and size, twice, and the values stay; the
// session's state opens a new instance on the settings page, in the user's skin.
void ReopenRoad(Road& ioRoad)
{
    const Cycle cycle(ioRoad);
    if (!cycle.Loaded())
        return;
    auto instance = ioRoad.Create();
    if (instance == nullptr)
        return;
    for (juce::AudioProcessorParameter* parameter : instance->getParameters())
        if (parameter->getName(256) == "Cutoff")
            parameter->setValueNotifyingHost(0.3f);
    const Values values = ValuesOf(*instance);
    const auto kept = [&](const std::string& inStage)
    {
        int count = 0;
        const std::string seen = Differences(*instance, values, ValuesOf(*instance), count);
        ioRoad.Check(count == 0, inStage + " values", seen + " from before the first opening");
    };
    int width = 0;
    ioRoad.Open(*instance, "switch", {Click(kSettingsPageX, kBarY), Click(kLightSkinX, kLightSkinY)});
    kept("switch");
    for (const std::string stage : {"reopen", "again"})
    {
        const juce::Image image = ioRoad.Open(*instance, stage, {}, &width);
        ioRoad.Check(width == 1000, stage + " size", "width " + std::to_string(width) + ", want 1000");
        ioRoad.Picture(image, stage, "editor-settings-light-modified-100.png");
        kept(stage);
    }

    const juce::MemoryBlock state = StateOf(*instance);
    auto restored = ioRoad.Create();
    if (restored == nullptr)
        return;
    restored->setStateInformation(state.getData(), static_cast<int>(state.getSize()));
    int count = 0;
    const std::string seen = Differences(*restored, values, ValuesOf(*restored), count);
    ioRoad.Check(count == 0, "restore values", seen + " from the saved instance");
    // The skin and the size are the user's for every project; the page is the session's.
    ioRoad.Picture(ioRoad.Open(*restored, "restore", {}, &width), "restore", "editor-settings-light-modified-100.png");
    ioRoad.Check(width == 1000, "restore size", "width " + std::to_string(width) + ", want 1000");
    instance->releaseResources();
    restored->releaseResources();
}

// The cutoff knob (its ring's box) and the "Modulations of" rows, which show the cutoff's.
constexpr EditorBox kCutoffRing{590, 120, 70, 70};
constexpr EditorBox kCutoffModulations{600, 85, 390, 100};
constexpr int kSynthPageX = 186, kModPageX = 262;

// A modulation the host writes while the editor is closed: with the cutoff lowered, the matrix's
// third slot given LFO 1, the cutoff and +50 % between two openings draws the knob's ring and the
// slot's row of "Modulations of" at the next opening; the slot emptied again while closed, the
// opening after shows the knob and the rows as before it, on both pages.
void ModulationReopenRoad(Road& ioRoad)
{
    const Cycle cycle(ioRoad);
    if (!cycle.Loaded())
        return;
    auto instance = ioRoad.Create();
    if (instance == nullptr)
        return;
    const auto set = [&](const std::string& inName, float inValue)
    {
        for (juce::AudioProcessorParameter* parameter : instance->getParameters())
            if (parameter->getName(256).toStdString() == inName)
                parameter->setValueNotifyingHost(inValue);
    };
    // Source item 1 of 12 (LFO 1), destination item 9 of 15 (Cutoff).
    const auto aim = [&](float inSource, float inDestination, float inAmount)
    {
        set("Mod 3 Amount", inAmount);
        set("Mod 3 Source", inSource);
        set("Mod 3 Destination", inDestination);
    };
    set("Cutoff", 0.3f);
    const juce::Image plain = ioRoad.Open(*instance, "plain", {});
    const juce::Image plainRows = ioRoad.Open(*instance, "plain rows", {Click(kModPageX, kBarY)});

    aim(1.0f / 11.0f, 9.0f / 14.0f, 0.75f);
    const juce::Image ringedRows = ioRoad.Open(*instance, "ringed rows", {});
    const juce::Image ringed = ioRoad.Open(*instance, "ringed", {Click(kSynthPageX, kBarY)});
    const int ring = DifferingPixels(plain, ringed, kCutoffRing);
    ioRoad.Check(ring > 0, "ringed knob", std::to_string(ring) + " pixel(s) of the cutoff knob changed");
    const int row = DifferingPixels(plainRows, ringedRows, kCutoffModulations);
    ioRoad.Check(row > 0, "ringed rows", std::to_string(row) + " pixel(s) of the cutoff's modulations changed");

    aim(0.0f, 0.0f, 0.5f);
    const juce::Image cleared = ioRoad.Open(*instance, "cleared", {});
    const juce::Image clearedRows = ioRoad.Open(*instance, "cleared rows", {Click(kModPageX, kBarY)});
    const int knobLeft = DifferingPixels(plain, cleared, kCutoffRing);
    ioRoad.Check(knobLeft == 0, "cleared knob",
                 std::to_string(knobLeft) + " pixel(s) differ from before the modulation");
    const int rowsLeft = DifferingPixels(plainRows, clearedRows, kCutoffModulations);
    ioRoad.Check(rowsLeft == 0, "cleared rows",
                 std::to_string(rowsLeft) + " pixel(s) differ from before the modulation");
    instance->releaseResources();
}

// The settings menu's "Save as Opening Preset", and its question's "Overwrite".
constexpr int kOpeningPresetX = 832, kOpeningPresetY = 78;
constexpr int kOverwriteX = 624, kOverwriteY = 358;

// The cutoff turned down on the default preset and saved with the toolbar's "Save as Opening
// Preset": a new instance opens with those values and plays them, not the default preset's sound.
// The saved file damaged: a new instance opens on the default preset, its values, its sound, its
// name and its macros, as a first start does.
void OpeningRoad(Road& ioRoad)
{
    const DefaultStart start(ioRoad);
    if (start.mInstance == nullptr)
        return;
    juce::AudioPluginInstance& first = *start.mInstance;
    ioRoad.Open(first, "save",
                {At(EditorStep::kDrag, kCutoffX, kCutoffY, 0, 60), Click(kSettingsMenuX, kSettingsMenuY),
                 Click(kOpeningPresetX, kOpeningPresetY), Click(kOverwriteX, kOverwriteY), Click(kRestX, kRestY)});
    const Values saved = ValuesOf(first);
    int count = 0;
    ioRoad.Check(saved != start.mInitial, "save values",
                 Differences(first, start.mInitial, saved, count) + " from the default preset");
    CheckSaved(ioRoad, "save", "defaultpreset");

    auto opened = ioRoad.Create();
    if (opened == nullptr)
        return;
    std::string seen = Differences(*opened, saved, ValuesOf(*opened), count);
    ioRoad.Check(count == 0, "opening values", seen + " from the instance that saved them");
    ioRoad.CheckSound("opening", *opened, ioRoad.Sound(*opened), Pitches::kPhrase, &start.mDefaultSound,
                      "with the default preset");
    opened->releaseResources();

    for (const fs::path& file : FilesNamed("defaultpreset"))
        std::ofstream(file, std::ios::trunc) << "22 serialization::archive 10 0 7 4 Init";
    auto damaged = ioRoad.Create();
    if (damaged == nullptr)
        return;
    seen = Differences(*damaged, start.mInitial, ValuesOf(*damaged), count);
    ioRoad.Check(count == 0, "damaged values", seen + " from the default preset");
    // The default preset's name in the toolbar and its macros' names, as a first start shows them
    // (before a note is played: the output's scope shows the last notes).
    ioRoad.Picture(ioRoad.Open(*damaged, "damaged", {}), "damaged", "editor-synth-100.png");
    ioRoad.CheckSound("damaged", *damaged, ioRoad.Sound(*damaged), Pitches::kPhrase);
    damaged->releaseResources();
    first.releaseResources();
}

// The files below inFactory (the bundle's factory content) that inInstalled does not hold at the
// same place; with their count in outTotal.
size_t MissingFiles(const fs::path& inFactory, const fs::path& inInstalled, size_t& outTotal)
{
    size_t missing = 0;
    outTotal = 0;
    std::error_code error;
    for (fs::recursive_directory_iterator it(inFactory, error), end; !error && it != end; it.increment(error))
        if (it->is_regular_file(error))
        {
            ++outTotal;
            missing += fs::is_regular_file(inInstalled / fs::relative(it->path(), inFactory, error), error) ? 0 : 1;
        }
    return missing;
}

// The longest a first start may take to copy the factory content, however busy the machine.
constexpr std::chrono::seconds kInstallLimit{60};

// A user's first start, at each pace: a program data of its own, empty; the module loaded, an
// instance made that the host plays at once: the default preset is heard at its pitches while the
// factory content installs, and the presets folder then holds every factory file of the bundle.
void FirstStartRoad(Road& ioRoad)
{
    const char* current = std::getenv("XDG_DATA_HOME");
    if (current == nullptr || current[0] != '/')
    {
        ioRoad.Check(false, "first start", "XDG_DATA_HOME names no folder to start in");
        return;
    }
    const std::string base = current;
    const fs::path factory = fs::path(ioRoad.mOptions.mBundle) / "Contents" / "Resources" / "factory" / "preset";
    for (const Pace pace : kPaces)
    {
        const std::string stage = "first start (" + PaceName(pace) + ")";
        const fs::path data = fs::path(base) / ("first-" + FileNamePart(PaceName(pace)));
        std::error_code error;
        fs::remove_all(data, error);
        fs::create_directories(data, error);
        setenv("XDG_DATA_HOME", data.c_str(), 1);
        {
            const Cycle cycle(ioRoad);
            if (!cycle.Loaded())
                break;
            auto made = ioRoad.Create(false);
            if (made == nullptr)
                break;
            ioRoad.CheckSound(stage, *made, ioRoad.Sound(*made, pace), Pitches::kPhrase);
            const fs::path presets = data / "Velmora" / "Presets";
            size_t total = 0;
            WaitUntil([&] { return MissingFiles(factory, presets, total) == 0; },
                      std::chrono::milliseconds(kInstallLimit));
            const size_t missing = MissingFiles(factory, presets, total);
            ioRoad.Check(missing == 0 && total > 0, stage + " install",
                         std::to_string(total - missing) + " of the bundle's " + std::to_string(total) +
                             " factory files in the presets folder");
            made->releaseResources();
        }
    }
    setenv("XDG_DATA_HOME", base.c_str(), 1);
}

int RoadMain(Road& ioRoad)
{
    const std::map<std::string, std::function<void(Road&)>> roads = {
        {"preset", PresetRoad},
        {"saveas", SaveAsRoad},
        {"instances", InstancesRoad},
        {"reopen", ReopenRoad},
        {"undo", UndoRoad},
        {"size", SizeRoad},
        {"firststart", FirstStartRoad},
        {"paces", PacesRoad},
        {"opening", OpeningRoad},
        {"held", HeldLibraryRoad},
        {"browser", BrowserRoad},
        {"playlists", PlaylistsRoad},
        {"synthmod", SynthModRoad},
        {"settings", SettingsRoad},
        {"banks", BanksRoad},
        {"modreopen", ModulationReopenRoad},
    };
    const auto road = roads.find(ioRoad.mOptions.mRoad);
    if (road == roads.end())
    {
        ioRoad.Check(false, "road", "no road named " + ioRoad.mOptions.mRoad);
        return 1;
    }
    const Velmora::Testing::DesktopLock desktop;
    road->second(ioRoad);
    std::cout << (ioRoad.Failed() ? "result: FAILED" : "result: passed") << std::endl;
    return ioRoad.Failed() ? 1 : 0;
}

} // namespace

int RunRoad(const HostOptions& inOptions)
{
    Road road(inOptions);
    return RoadMain(road);
}

} // namespace VelmoraHost
