#include "jucevelmoralib/src/presets/Midi/MidiAssignmentCells.h"

#include "jucevelmoralib/src/core/Midi/IMidiAssignmentManager.h"
#include "jucevelmoralib/src/declarative/AsyncModal.h"
#include "jucevelmoralib/src/declarative/IParameterController.h"
#include "jucevelmoralib/src/text/JuceText.h"

#include "basictools/mapping/MappingDisplay.h"
#include "basictools/stlutils/Numbers.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Velmora::JuceVelmoraLib {

AssignmentLookup LookupAssignment(const IMidiAssignmentManager& inManager, int32_t inCC, int32_t inChannel,
                                  bool inFallback)
{
    AssignmentLookup found;
    if (inFallback)
    {
        if (const CCAssignment* entry = inManager.GetCurrentMidiConfig(true).FindCC(inCC, inChannel))
            found = {entry->mParamId, entry->mMin / 127.0f, entry->mMax / 127.0f};
        return found;
    }
    const CCAssignmentInfo info = inManager.FindAssignmentByCC(inCC, inChannel, false);
    if (info.mFound)
        found = {info.mParamId, info.mMin, info.mMax};
    return found;
}

AssignmentLookup MidiAssignementWidgetBase::Lookup(int32_t inCC, int32_t inChannel) const
{
    return mManager != nullptr ? LookupAssignment(*mManager, inCC, inChannel, mFallback) : AssignmentLookup{};
}

void MidiAssignementWidgetBase::MoveAssignment(int32_t inCC, int32_t inChannel, const AssignmentLookup& inTaken,
                                               bool inNotifyAll)
{
    const AssignmentLookup old = Lookup(mCC, mChannel);
    mEditing = true;
    // Only the two controls involved: the holder's and the row's parameters keep their other controls.
    if (inTaken.IsAssigned())
        mManager->UnassignCC(inCC, inChannel, mFallback, inNotifyAll);
    // A non-exclusive row moved through the learn assignment would evict its parameter's exclusive
    // control: that control is shielded for the move, and the moved row keeps its own flag.
    const MidiConfig& config = mManager->GetCurrentMidiConfig(mFallback);
    const CCAssignment* moved = config.FindCC(mCC, mChannel);
    const bool nonExclusive = moved != nullptr && moved->mNonExclusive;
    std::vector<std::pair<int, int>> shielded;
    if (nonExclusive && old.IsAssigned())
        for (const auto& [cc, channel] : config.GetAssignmentsOfParam(old.mParamId, false))
            if (const CCAssignment* other = config.FindCC(cc, channel);
                other != nullptr && !other->mNonExclusive && !(cc == mCC && channel == mChannel))
                shielded.emplace_back(cc, channel);
    mManager->UnassignCC(mCC, mChannel, mFallback, inNotifyAll);
    for (const auto& [cc, channel] : shielded)
        mManager->SetCCNonExclusive(true, cc, channel, mFallback);
    mManager->SetMIDICCAssigned(old.mParamId, inCC, inChannel, mFallback, true);
    if (nonExclusive)
        mManager->SetCCNonExclusive(true, inCC, inChannel, mFallback);
    for (const auto& [cc, channel] : shielded)
        mManager->SetCCNonExclusive(false, cc, channel, mFallback);
    mManager->SetCCRange(inCC, inChannel, mFallback, old.mMin, old.mMax);
    mCC = inCC;
    mChannel = inChannel;
    mEditing = false;
}

//--- Channel ---------------------------------------------------------------------------------------

MidiAssignementChannel::MidiAssignementChannel(const std::string& inName, IMidiAssignmentManager* inManager,
                                               int32_t inCC, int32_t inChannel, bool inFallback)
    : MidiAssignementWidgetBase(inManager, inCC, inChannel, inFallback), SmartComponent(inName)
{
}

void MidiAssignementChannel::mouseUp(const juce::MouseEvent& inEvent)
{
    SmartComponent::mouseUp(inEvent);
    if (!isEnabled() && !IsReactingToMouseWhenDisabled())
        return;
    juce::PopupMenu menu;
    for (int channel = 1; channel <= 16; ++channel)
        menu.addItem(channel, juce::String(channel), true, false);
    PickFromMenu(menu, juce::PopupMenu::Options().withTargetComponent(this),
                 [safe = juce::Component::SafePointer<MidiAssignementChannel>(this)](int inItem)
                 {
                     if (safe != nullptr)
                         safe->ApplyChannelItem(inItem);
                 });
}

void MidiAssignementChannel::ApplyChannelItem(int inItem)
{
    if (inItem < 1 || inItem > 16 || inItem == mChannel + 1 || mManager == nullptr)
        return;
    const int32_t channel = inItem - 1;
    const CCAssignmentInfo taken = mManager->FindAssignmentByCC(mCC, channel, mFallback);
    AssignmentLookup held;
    if (taken.mFound)
        held.mParamId = taken.mParamId;
    MoveAssignment(mCC, channel, held, false);
}

//--- CC --------------------------------------------------------------------------------------------

MidiAssignementCC::MidiAssignementCC(const std::string& inName, const STextBoxAttribute& inAttributes,
                                     IMidiAssignmentManager* inManager, int32_t inCC, int32_t inChannel,
                                     bool inFallback)
    : MidiAssignementWidgetBase(inManager, inCC, inChannel, inFallback),
      TextBox(inName, inAttributes),
      mLastText(std::to_string(inCC))
{
    SetTextBoxText(mLastText);
}

void MidiAssignementCC::textEditorReturnKeyPressed(juce::TextEditor& /*inEditor*/)
{
    CommitCC();
}

void MidiAssignementCC::textEditorFocusLost(juce::TextEditor& /*inEditor*/)
{
    CommitCC();
}

void MidiAssignementCC::textEditorEscapeKeyPressed(juce::TextEditor& inEditor)
{
    TextBox::textEditorEscapeKeyPressed(inEditor);
    GetEditor().setText(ToJuceText(mLastText), true);
}

void MidiAssignementCC::CommitCC()
{
    // The box's own Return handling first, also when the focus went: it ends the editing.
    TextBox::textEditorReturnKeyPressed(GetEditor());
    mLastText = GetEditor().getText().toStdString();
    // atoi's reading: the decimal number the text starts with, 0 when there is none.
    const int32_t cc = std::clamp(CNumber<int32_t>::Ato(mLastText), 0, 127);
    if (cc == mCC || mManager == nullptr)
        return;
    MoveAssignment(cc, mChannel, Lookup(cc, mChannel), true);
}

//--- Range -----------------------------------------------------------------------------------------

MidiMinMaxSlider::MidiMinMaxSlider(const std::string& inName, IMidiAssignmentManager* inManager,
                                   DeclarativeUI::IParameterController* inController, int32_t inCC, int32_t inChannel,
                                   RangeEnd inEnd, bool inFallback)
    : IUncontrolledSlider(inName),
      mManager(inManager),
      mController(inController),
      mCC(inCC),
      mChannel(inChannel),
      mEnd(inEnd),
      mFallback(inFallback)
{
    RefreshFromConfig();
}

void MidiMinMaxSlider::RefreshFromConfig()
{
    const AssignmentLookup found =
        mManager != nullptr ? LookupAssignment(*mManager, mCC, mChannel, mFallback) : AssignmentLookup{};
    mValue = mEnd == RangeEnd::kUpper ? found.mMax : found.mMin;
    SetText(MakeValueText());
}

void MidiMinMaxSlider::OnValueChanged(float inValue)
{
    const AssignmentLookup found =
        mManager != nullptr ? LookupAssignment(*mManager, mCC, mChannel, mFallback) : AssignmentLookup{};
    const auto step = static_cast<uint8_t>(std::lround(std::clamp(inValue, 0.0f, 1.0f) * 127.0f));
    const float q = static_cast<float>(step) / 127.0f;
    if (mManager != nullptr)
    {
        if (mEnd == RangeEnd::kUpper)
            mManager->SetCCRange(mCC, mChannel, mFallback, found.mMin, q);
        else
            mManager->SetCCRange(mCC, mChannel, mFallback, q, found.mMax);
    }
    mValue = q;
    SetText(MakeValueText());
}

std::string MidiMinMaxSlider::MakeValueText() const
{
    if (mController == nullptr)
        return {};
    const MappingTools::PotardMappingVariant mapping = mController->GetPotardMapping();
    return mController->GetTextForShownValue(MappingTools::ToMapped(mapping, mValue), mapping.GetPrecision());
}

} // namespace Velmora::JuceVelmoraLib
