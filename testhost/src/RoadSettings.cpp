// The settings page's acceptance table: one row per control and action, driven as a user does it
// (clicks, menu picks, typing, control changes of a MIDI controller) on the shipped bundle, each
// checked by what the user perceives: the page's pixels against reference pictures, the knobs a
// control moves, the host's value and text, the files the page writes, and what a new instance on
// the same folders shows. The same rows that look different in the light skin run there too.

#include "RoadKit.h"
#include "RoadSteps.h"

#include <fstream>
#include <iterator>
#include <sstream>

namespace VelmoraHost {
namespace {

// Places of the 100 % editor (1000 x 640).
constexpr int kSynthPageX = 186;
constexpr int kLearnX = 884;
constexpr int kLightSkinX = 153, kLightSkinY = 105;
// The MIDI panel's fields, and the items of the menus they open.
constexpr int kControllerX = 498, kControllerY = 105;
constexpr int kGenericItemX = 430, kGenericItemY = 151;
constexpr int kEightKnobItemX = 430, kEightKnobItemY = 167;
constexpr int kChannelX = 422, kChannelY = 155;
constexpr int kChannelItemX = 372, kAllChannelsItemY = 201, kSecondChannelItemY = 233;
constexpr int kTakeOverX = 575, kTakeOverY = 155;
constexpr int kTakeOverItemX = 533, kNoneItemY = 201, kHookItemY = 217, kScaleItemY = 233;
// The learned assignments' field and its menu; the save form's button.
constexpr int kConfigX = 498, kConfigY = 205;
constexpr int kConfigItemX = 413, kSaveAsItemY = 251, kSetDefaultItemY = 309;
// "Assign from list", and "Resonance" in the menu it opens inside the window.
constexpr int kAssignFromListX = 909, kAssignFromListY = 277;
constexpr int kResonanceItemX = 508, kResonanceItemY = 525;
// The parameter's column of the learned list's first row.
constexpr int kLearnedControlX = 650, kLearnedFirstRowY = 336;
// "Change Parameter" in the first learned row's menu, and "Cutoff" in the parameter menu it opens.
constexpr int kChangeParameterItemX = 864, kChangeParameterItemY = 404;
constexpr int kChangedCutoffItemX = 453, kChangedCutoffItemY = 397;

// What the rows look at.
constexpr EditorBox kControllerMenuBox{350, 120, 190, 75};
constexpr EditorBox kMidiPanelBox{339, 56, 321, 200};
constexpr EditorBox kAssignmentsBox{8, 264, 984, 272};
// The parameter menu of "Assign from list", inside the window; the pointer rests beside it.
constexpr EditorBox kAssignMenuBox{466, 117, 443, 516};
constexpr int kBesideMenuX = 200, kBesideMenuY = 628;
constexpr EditorBox kCutoffBox{600, 128, 48, 48};
constexpr EditorBox kCutoffLookBox{590, 120, 70, 70};
// The knobs of the eight-knob controller's layout: the four macros, cutoff, resonance, the
// amplitude envelope's attack and release (CC 70 to 77).
constexpr EditorBox kLayoutKnobs[] = {{18, 548, 44, 44},  {74, 548, 44, 44},  {130, 548, 44, 44}, {186, 548, 44, 44},
                                      {600, 128, 48, 48}, {656, 128, 48, 48}, {25, 318, 44, 44},  {193, 318, 44, 44}};
constexpr int kFirstLayoutCC = 70;

EditorStep ControlChange(int inChannel, int inCC, int inValue, std::vector<EditorBox> inChanging = {})
{
    EditorStep step;
    step.mKind = EditorStep::kControlChange;
    step.mX = inChannel;
    step.mY = inCC;
    step.mDx = inValue;
    step.mChanged = std::move(inChanging);
    return step;
}

// The host sets the cutoff to the middle of its range, as its automation would; the knob then looks
// as the reference of that value. A control's moves do not reach the host here, so the host first
// sets another value: a write of the value it believes the parameter has would change nothing.
std::vector<EditorStep> CutoffToMiddle()
{
    std::vector<EditorStep> steps;
    for (const float value : {0.25f, 0.5f})
    {
        EditorStep set;
        set.mKind = EditorStep::kSet;
        set.mParameter = "Cutoff";
        set.mValue = value;
        steps.push_back(set);
    }
    return steps;
}

std::vector<EditorStep> Pick(int inFieldX, int inFieldY, int inItemX, int inItemY)
{
    return {Click(inFieldX, inFieldY), Click(inItemX, inItemY)};
}

std::vector<EditorStep> TakeOver(int inItemY)
{
    return {Click(kSettingsPageX, kBarY), Click(kTakeOverX, kTakeOverY), Click(kTakeOverItemX, inItemY),
            Click(kSynthPageX, kBarY)};
}

// A file of the program data's "tmp" folder, where the plug-in keeps the user's settings.
std::filesystem::path UserFilePath(const std::string& inName)
{
    const char* data = std::getenv("XDG_DATA_HOME");
    return data != nullptr ? std::filesystem::path(data) / "Velmora" / "tmp" / inName : std::filesystem::path();
}

// Its text; empty when it cannot be read.
std::string UserFile(const std::string& inName)
{
    std::ifstream file(UserFilePath(inName));
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The file holds every text, in any order.
std::pair<bool, std::string> FileHolds(const std::string& inName, const std::vector<std::string>& inTexts)
{
    const std::string text = UserFile(inName);
    std::string missing;
    for (const std::string& wanted : inTexts)
        if (text.find(wanted) == std::string::npos)
            missing += (missing.empty() ? "" : ", ") + wanted;
    if (text.empty())
        return {false, inName + " is missing or empty"};
    return {missing.empty(), inName + (missing.empty() ? " holds what was saved" : " lacks " + missing)};
}

// The save form proposes the current name; a click at its end and " Live" make "Generic Live".
constexpr int kNameEndX = 500, kNameY = 241;
constexpr int kSaveButtonX = 623, kSaveButtonY = 307;

// The pointer at rest where it shows nothing (the status line, unless a menu covers it), then each
// box as its reference; a few pixels of a text's edge may differ from one run to the next.
constexpr int kLookMaxDiffering = 8;
std::vector<EditorStep> Seen(const Road& inRoad, const std::vector<std::pair<EditorBox, std::string>>& inLooks,
                             int inRestX = kRestX, int inRestY = kRestY)
{
    std::vector<EditorStep> steps{At(EditorStep::kHover, inRestX, inRestY)};
    for (const auto& [box, reference] : inLooks)
    {
        EditorStep look = Look(inRoad.mOptions, box, reference);
        look.mDx = kLookMaxDiffering;
        steps.push_back(look);
    }
    return steps;
}

// One row of the table: the control and the action, and the steps that do it and check it.
struct Row
{
    std::string mName;
    std::vector<EditorStep> mSteps;
};

std::vector<EditorStep> RowSteps(const std::vector<Row>& inRows)
{
    std::vector<EditorStep> steps;
    for (const Row& row : inRows)
    {
        steps.push_back(Call([name = row.mName] { return std::pair<bool, std::string>{true, "row: " + name}; }));
        steps = steps + row.mSteps;
    }
    return steps;
}

// The first instance: every control of the MIDI panel and both lists, in the dark skin.
std::vector<Row> FirstInstanceRows(const Road& inRoad)
{
    // With take over "None" each control's first move lands.
    std::vector<EditorStep> layoutKnobs;
    for (int knob = 0; knob < static_cast<int>(std::size(kLayoutKnobs)); ++knob)
        layoutKnobs.push_back(ControlChange(1, kFirstLayoutCC + knob, 60, {kLayoutKnobs[knob]}));
    return {
        {"the controller menu lists each controller once",
         std::vector<EditorStep>{Click(kSettingsPageX, kBarY), Click(kControllerX, kControllerY)} +
             Seen(inRoad, {{kControllerMenuBox, "settings-controller-menu-100.png"}}) +
             std::vector<EditorStep>{Keys(EditorStep::kKey, "Escape")}},
        {"a chosen controller shows its layout",
         Pick(kControllerX, kControllerY, kEightKnobItemX, kEightKnobItemY) +
             Seen(inRoad, {{kMidiPanelBox, "settings-midi-eight-knob-100.png"},
                           {kAssignmentsBox, "settings-lists-eight-knob-100.png"}})},
        // The take-over rows follow the choice, which leaves every control without a past: Hook's
        // first move is only remembered; None's lands at once; Scale's second move joins the value.
        {"take over Hook: the layout's control waits until it crosses the value",
         TakeOver(kHookItemY) + CutoffToMiddle() +
             std::vector<EditorStep>{ControlChange(1, 74, 100), ControlChange(1, 74, 110)} +
             Seen(inRoad, {{kCutoffLookBox, "settings-cutoff-middle-100.png"}}) +
             std::vector<EditorStep>{ControlChange(1, 74, 20, {kCutoffBox})}},
        {"take over None: the layout's control jumps to its value",
         TakeOver(kNoneItemY) + CutoffToMiddle() + Seen(inRoad, {{kCutoffLookBox, "settings-cutoff-middle-100.png"}}) +
             std::vector<EditorStep>{ControlChange(1, 74, 100, {kCutoffBox})}},
        // The control stays where None left it: its first move here is its second.
        {"take over Scale: the layout's control joins the value, not at once",
         TakeOver(kScaleItemY) + CutoffToMiddle() + std::vector<EditorStep>{ControlChange(1, 74, 100)} +
             Seen(inRoad, {{kCutoffLookBox, "settings-cutoff-middle-100.png"}}) +
             std::vector<EditorStep>{ControlChange(1, 74, 110, {kCutoffBox})}},
        // The layout's assignment is on the first channel; with channel 2 only channel 2 comes in.
        {"MIDI channel 2: the layout's first-channel control moves nothing on either channel",
         std::vector<EditorStep>{Click(kSettingsPageX, kBarY)} +
             Pick(kChannelX, kChannelY, kChannelItemX, kSecondChannelItemY) +
             std::vector<EditorStep>{Click(kSynthPageX, kBarY)} + CutoffToMiddle() +
             std::vector<EditorStep>{ControlChange(1, 74, 100), ControlChange(2, 74, 100)} +
             Seen(inRoad, {{kCutoffLookBox, "settings-cutoff-middle-100.png"}}) +
             std::vector<EditorStep>{Click(kSettingsPageX, kBarY)} +
             Pick(kChannelX, kChannelY, kChannelItemX, kAllChannelsItemY) + TakeOver(kScaleItemY)},
        {"LEARN, a knob and a control: the learned list takes the control",
         std::vector<EditorStep>{Click(kLearnX, kBarY), Click(kCutoffX, kCutoffY), ControlChange(1, 21, 100),
                                 Click(kLearnX, kBarY), Click(kSettingsPageX, kBarY)} +
             Seen(inRoad, {{kAssignmentsBox, "settings-lists-learned-100.png"}})},
        {"a learned control picks the value up as Take over says (Scale)",
         std::vector<EditorStep>{Click(kSynthPageX, kBarY)} + CutoffToMiddle() +
             std::vector<EditorStep>{ControlChange(1, 21, 100)} +
             Seen(inRoad, {{kCutoffLookBox, "settings-cutoff-middle-100.png"}}) +
             std::vector<EditorStep>{ControlChange(1, 21, 110, {kCutoffBox})}},
        // Last of the cutoff's rows: the first macro moves the cutoff too (the preset maps it).
        {"the chosen controller's knobs play its layout", TakeOver(kNoneItemY) + layoutKnobs},
        {"assign from list: the editor's names inside the window, the next control fills the row",
         std::vector<EditorStep>{Click(kSettingsPageX, kBarY), Click(kAssignFromListX, kAssignFromListY)} +
             Seen(inRoad, {{kAssignMenuBox, "settings-assign-menu-100.png"}}, kBesideMenuX, kBesideMenuY) +
             std::vector<EditorStep>{Click(kResonanceItemX, kResonanceItemY), ControlChange(1, 22, 64),
                                     Click(kLearnX, kBarY)} +
             Seen(inRoad, {{kAssignmentsBox, "settings-lists-learned-two-100.png"}})},
        // The selection the Delete key and the row menu act on shows at once.
        {"select all in the learned list: Ctrl+A shows both rows selected, again none",
         std::vector<EditorStep>{Click(kLearnedControlX, kLearnedFirstRowY), Keys(EditorStep::kKey, "Control_L+a")} +
             Seen(inRoad, {{kAssignmentsBox, "settings-lists-learned-all-selected-100.png"}}) +
             std::vector<EditorStep>{Keys(EditorStep::kKey, "Control_L+a")} +
             Seen(inRoad, {{kAssignmentsBox, "settings-lists-learned-two-100.png"}})},
        // The row menu's "Change Parameter" and the row's own parameter picked: the assignment is
        // given again and its row patched where it stands (a Ctrl+click lets the row go).
        {"change parameter to the row's own: the row keeps its place",
         std::vector<EditorStep>{At(EditorStep::kRightClick, kLearnedControlX, kLearnedFirstRowY),
                                 Click(kChangeParameterItemX, kChangeParameterItemY),
                                 Click(kChangedCutoffItemX, kChangedCutoffItemY),
                                 ClickWith(kLearnedControlX, kLearnedFirstRowY, "Control_L")} +
             Seen(inRoad, {{kAssignmentsBox, "settings-lists-learned-two-100.png"}})},
        // With the generic controller: its index is the configuration menu's for the user's default.
        {"the learned assignments saved and kept for new instances",
         Pick(kControllerX, kControllerY, kGenericItemX, kGenericItemY) +
             std::vector<EditorStep>{Click(kConfigX, kConfigY), Click(kConfigItemX, kSaveAsItemY),
                                     Click(kNameEndX, kNameY), Keys(EditorStep::kType, " Live"),
                                     Click(kSaveButtonX, kSaveButtonY)} +
             Pick(kConfigX, kConfigY, kConfigItemX, kSetDefaultItemY) +
             std::vector<EditorStep>{Call(
                 []
                 {
                     return FileHolds("plugin.prefmidi.xml",
                                      {"<midiconfig name=\"Generic Live\"", "controller=\"21\"", "controller=\"22\"",
                                       "midicontrollername=\"Generic MIDI Controller\" config=\"Generic Live\""});
                 })} +
             Seen(inRoad, {{kMidiPanelBox, "settings-midi-live-100.png"}})},
        {"the chosen controller is the one the preferences keep",
         Pick(kControllerX, kControllerY, kEightKnobItemX, kEightKnobItemY)},
    };
}

// A new instance on the same folders, first in the dark skin, then in the light one.
std::vector<Row> NewInstanceRows(const Road& inRoad)
{
    return {
        // No device of the remembered controller is connected here: a new instance takes the generic one.
        {"a new instance shows the generic controller and the saved assignments",
         std::vector<EditorStep>{Click(kSettingsPageX, kBarY)} +
             Seen(inRoad, {{kMidiPanelBox, "settings-midi-new-instance-100.png"},
                           {kAssignmentsBox, "settings-lists-new-instance-100.png"}})},
        {"a new instance's learned control moves its parameter",
         // The cutoff is at its top here: the control moves down to meet it ("Scale").
         std::vector<EditorStep>{Click(kSynthPageX, kBarY), ControlChange(1, 21, 100),
                                 ControlChange(1, 21, 90, {kCutoffBox})}},
        {"the light skin: the fields, the menu and both lists",
         std::vector<EditorStep>{Click(kSettingsPageX, kBarY), Click(kLightSkinX, kLightSkinY)} +
             Pick(kControllerX, kControllerY, kEightKnobItemX, kEightKnobItemY) +
             std::vector<EditorStep>{Click(kControllerX, kControllerY)} +
             Seen(inRoad, {{kControllerMenuBox, "settings-controller-menu-light-100.png"}}) +
             std::vector<EditorStep>{Keys(EditorStep::kKey, "Escape")} +
             Seen(inRoad,
                  {{kMidiPanelBox, "settings-midi-light-100.png"}, {kAssignmentsBox, "settings-lists-light-100.png"}})},
    };
}

// The saved configuration's cutoff control (CC 21) gets a second one, CC 23, as a configuration
// file may give it: the first is marked non-exclusive so that the second does not take its place.
std::pair<bool, std::string> SecondCutoffControl()
{
    const std::filesystem::path path = UserFilePath("plugin.prefmidi.xml");
    std::string text = UserFile("plugin.prefmidi.xml");
    const std::size_t start = text.find("<assignment controller=\"21\"");
    const std::size_t end = start == std::string::npos ? start : text.find("/>", start);
    if (end == std::string::npos)
        return {false, "plugin.prefmidi.xml holds no assignment of CC 21"};
    std::string second = text.substr(start, end - start);
    second.replace(second.find("\"21\""), 4, "\"23\"");
    text.insert(end, " non-exclusive-param-assignment=\"1\"");
    const std::size_t after = text.find("/>", start) + 2;
    text.insert(after, second + "/>");
    std::ofstream file(path, std::ios::trunc);
    file << text;
    return {static_cast<bool>(file), "the saved configuration drives the cutoff by CC 21 and CC 23"};
}

// A third instance: one of the cutoff's two rows deleted, the other control still moves the knob.
std::vector<Row> TwoControlRows()
{
    return {
        {"delete one of a parameter's two rows: the other control still moves it",
         std::vector<EditorStep>{Click(kSettingsPageX, kBarY), Click(kLearnedControlX, kLearnedFirstRowY),
                                 Keys(EditorStep::kKey, "Delete"), Click(kSynthPageX, kBarY), ControlChange(1, 23, 100),
                                 ControlChange(1, 23, 90, {kCutoffBox})}},
    };
}

} // namespace

void SettingsRoad(Road& ioRoad)
{
    const Cycle cycle(ioRoad);
    if (!cycle.Loaded())
        return;
    SetRoadHost({}, ioRoad.mOptions.mPng.substr(0, ioRoad.mOptions.mPng.size() - 4));
    // A user who has saved no MIDI configuration yet (an earlier run of the road has).
    for (const std::string& saved : {"plugin.prefmidi.xml", "controllers.prefmidi.xml"})
    {
        std::error_code error;
        std::filesystem::remove(UserFilePath(saved), error);
        if (error)
        {
            ioRoad.Check(false, "start", saved + " cannot be removed: " + error.message());
            return;
        }
    }
    {
        auto first = ioRoad.Create();
        if (first == nullptr)
            return;
        ioRoad.Open(*first, "settings", RowSteps(FirstInstanceRows(ioRoad)));
        first->releaseResources();
    }
    // The first instance is gone: what it chose is on disk.
    const std::string preferences = UserFile("plugin.pref.xml");
    ioRoad.Check(preferences.find("<string name=\"MidiController\" value=\"Eight-Knob MIDI Controller\"/>") !=
                     std::string::npos,
                 "preferences", "plugin.pref.xml keeps the controller chosen last");
    auto second = ioRoad.Create();
    if (second == nullptr)
        return;
    ioRoad.Open(*second, "new instance", RowSteps(NewInstanceRows(ioRoad)));
    second->releaseResources();
    second.reset();
    const auto [edited, what] = SecondCutoffControl();
    ioRoad.Check(edited, "two controls", what);
    if (!edited)
        return;
    auto third = ioRoad.Create();
    if (third == nullptr)
        return;
    ioRoad.Open(*third, "two controls", RowSteps(TwoControlRows()));
    third->releaseResources();
}

} // namespace VelmoraHost
