#pragma once

// The edit cells of one row of the MIDI assignment list: the channel (a menu of channels 1 to
// 16), the CC number (a three-digit text box) and the two ends of the range (vertical drags).
// They change the row's assignment in the manager; the manager's notices make the list follow.
// Message thread only.

#include "jucevelmoralib/src/declarative/SmartComponent.h"
#include "jucevelmoralib/src/widgets/sliders/IUncontrolledSlider.h"
#include "jucevelmoralib/src/widgets/textbox/TextBox.h"

#include <cstdint>
#include <string>

namespace Velmora::DeclarativeUI {
class IParameterController;
}

namespace Velmora::JuceVelmoraLib {

class IMidiAssignmentManager;

// An assignment as the cells read it: the fallback configuration's entry, or the look-up of the
// current one. Not found: parameter -1 and the full range.
struct AssignmentLookup
{
    uint32_t mParamId = 0xFFFFFFFFu;
    float mMin = 0.0f;
    float mMax = 1.0f;
    bool IsAssigned() const noexcept { return mParamId != 0xFFFFFFFFu; }
};
AssignmentLookup LookupAssignment(const IMidiAssignmentManager& inManager, int32_t inCC, int32_t inChannel,
                                  bool inFallback);

// What the channel and CC cells share.
class MidiAssignementWidgetBase
{
public:
    MidiAssignementWidgetBase(IMidiAssignmentManager* inManager, int32_t inCC, int32_t inChannel, bool inFallback)
        : mManager(inManager), mCC(inCC), mChannel(inChannel), mFallback(inFallback)
    {
    }

    int32_t GetCC() const noexcept { return mCC; }
    int32_t GetChannel() const noexcept { return mChannel; }
    // The list forgets a removed assignment's cells unless one of them is in its own edit.
    bool IsInOwnEdit() const noexcept { return mEditing; }
    void Forget() noexcept { mCC = -1; mChannel = -1; }

protected:
    AssignmentLookup Lookup(int32_t inCC, int32_t inChannel) const;
    // Moves the cell's assignment to (cc, channel): the parameter keeps its range and whatever held
    // that control loses it. Only the final assignment asks for the host notice, unless inNotifyAll.
    void MoveAssignment(int32_t inCC, int32_t inChannel, const AssignmentLookup& inTaken, bool inNotifyAll);

    IMidiAssignmentManager* mManager;
    int32_t mCC;
    int32_t mChannel;
    bool mEditing = false;
    bool mFallback;
};

class MidiAssignementChannel : public MidiAssignementWidgetBase, public DeclarativeUI::SmartComponent
{
public:
    MidiAssignementChannel(const std::string& inName, IMidiAssignmentManager* inManager, int32_t inCC,
                           int32_t inChannel, bool inFallback);

    // Opens the channel menu (SelectChannelFromMenu).
    void mouseUp(const juce::MouseEvent& inEvent) override;
    // The menu's answer: item 1..16, 0 when dismissed.
    void ApplyChannelItem(int inItem);
};

class MidiAssignementCC : public MidiAssignementWidgetBase, public TextBox
{
public:
    MidiAssignementCC(const std::string& inName, const STextBoxAttribute& inAttributes, IMidiAssignmentManager* inManager,
                      int32_t inCC, int32_t inChannel, bool inFallback);

    void textEditorReturnKeyPressed(juce::TextEditor& inEditor) override;
    void textEditorEscapeKeyPressed(juce::TextEditor& inEditor) override;
    void textEditorFocusLost(juce::TextEditor& inEditor) override;
    // Reads the shown text as the new controller number (0..127) and moves the assignment.
    void CommitCC();
    const std::string& GetLastText() const noexcept { return mLastText; }

private:
    std::string mLastText;
};

class MidiMinMaxSlider : public DeclarativeUI::IUncontrolledSlider
{
public:
    enum class RangeEnd
    {
        kLower = 0,
        kUpper = 1,
    };

    MidiMinMaxSlider(const std::string& inName, IMidiAssignmentManager* inManager,
                     DeclarativeUI::IParameterController* inController, int32_t inCC, int32_t inChannel,
                     RangeEnd inEnd, bool inFallback);

    float GetValue() override { return mValue; }
    // The drag's new value: stored as the nearest of the 128 steps.
    void SetValue(float inValue) override { OnValueChanged(inValue); }
    void OnValueChanged(float inValue);
    void RefreshFromConfig();
    // The value as the parameter shows it, with its unit; empty without a controller.
    std::string MakeValueText() const;

private:
    IMidiAssignmentManager* mManager;
    DeclarativeUI::IParameterController* mController;
    int32_t mCC;
    int32_t mChannel;
    RangeEnd mEnd;
    bool mFallback;
};

} // namespace Velmora::JuceVelmoraLib
