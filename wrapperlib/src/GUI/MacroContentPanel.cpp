#include "GUI/MacroContentPanel.h"

#include "Params/ParamId.h"

#include "jucevelmoralib/src/core/Midi/IMidiAssignmentManager.h"
#include "jucevelmoralib/src/core/Preset/IPresetManager.h"
#include "jucevelmoralib/src/declarative/AsyncModal.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/widgets/buttons/Button.h"
#include "jucevelmoralib/src/widgets/curves/BasicMultiPointEnvelopEditor.h"
#include "jucevelmoralib/src/widgets/sliders/ISlider.h"
#include "jucevelmoralib/src/widgets/textbox/TextBoxControlled.h"

#include "basictools/CException.h"
#include "basictools/CLog.h"

#include <algorithm>

namespace Velmora::WrapperLib {

namespace {

using JuceVelmoraLib::BasicMultiPointEnvelopEditor;
using JuceVelmoraLib::Button;

// Where the panel's build errors have always been reported, line by missing part.
constexpr std::string_view kErrorSource = "wrapperlib/src/Macros/MacroContentPanel";
constexpr int kLineOfButton = 83;
constexpr int kLineOfMinSlider = 87;
constexpr int kLineOfMaxSlider = 90;
constexpr int kLineOfMacroViewSlider = 93;
constexpr int kLineOfMacroEnv = 96;
constexpr int kLineOfParent = 103;
constexpr int kLineOfAddDestination = 116;

[[noreturn]] void ThrowMissing(const char* inMember, int inLine)
{
    throw CException(std::string("Error in MacroContentPanel ") + inMember, kErrorSource, inLine);
}

template <class T>
T* Required(DeclarativeUI::SmartComponent& ioParent, const std::string& inName, bool inRecursive, const char* inMember,
            int inLine)
{
    auto* found = dynamic_cast<T*>(ioParent.GetChild(inName, inRecursive));
    if (found == nullptr)
        ThrowMissing(inMember, inLine);
    return found;
}

template <class T> T* Optional(DeclarativeUI::SmartComponent* inParent, const std::string& inName)
{
    return inParent != nullptr ? dynamic_cast<T*>(inParent->GetChild(inName, true)) : nullptr;
}

template <class T> T* Named(const DeclarativeUI::SShared& inShared, const std::string& inName)
{
    const auto& components = inShared.GetComponents();
    const auto found = components.find(inName);
    return found != components.end() ? dynamic_cast<T*>(found->second) : nullptr;
}

template <class T> ParamId At(const std::vector<T>& inList, size_t inIndex)
{
    return inIndex < inList.size() ? inList[inIndex] : kNoParamId;
}

void BindSlider(DeclarativeUI::ISlider* ioSlider, ParamId inId)
{
    if (ioSlider != nullptr && inId != kNoParamId)
        ioSlider->SetParamIdAt(0, inId, true);
}

bool IsCommandOrShift(const juce::ModifierKeys& inMods, bool& outShift)
{
    outShift = inMods.isShiftDown();
    return outShift || inMods.isCommandDown();
}

} // namespace

MacroContentPanel::MacroContentPanel(const std::string& inName, ParamMappingMgr& ioManager)
    : SmartComponent(inName), ISmartComponentListener(inName + "_Listener"), mManager(ioManager)
{
    RegisterSignal("OpenMacroPanel", DeclarativeUI::e_void_void, &mOpenMacroPanel);
    RegisterSignal("CloseMacroPanel", DeclarativeUI::e_void_void, &mCloseMacroPanel);
    RegisterSignal("OpenEditViewPanel", DeclarativeUI::e_void_int, &mOpenEditViewPanel);
    RegisterSlot("QuitAssignMode", DeclarativeUI::e_void_void,
                 std::function<void()>(
                     [this]
                     {
                         QuitAssignMode();
                         Refresh();
                     }));
    setWantsKeyboardFocus(true);
    mManager.SetMacroPanel(this);
}

MacroContentPanel::~MacroContentPanel()
{
    if (mManager.GetMacroPanel() == this)
        mManager.SetMacroPanel(nullptr);
    ForgetParts();
}

void MacroContentPanel::ForgetParts()
{
    // Unhooked first: the parts outlive the lists.
    for (const MacroDestinationRow& row : mRows)
    {
        if (row.mButton != nullptr)
            row.mButton->RemoveListener(this);
        if (row.mMacroEnv != nullptr)
            row.mMacroEnv->removeMouseListener(this);
    }
    if (mAddDestination != nullptr)
        mAddDestination->RemoveListener(this);
    mRows.clear();
    mMacroRows.clear();
    mAnchorRow = -1;
}

size_t MacroContentPanel::RowCount(const MappingFamily& inFamily) const
{
    return std::min(inFamily.mOwners.size(), mRows.size());
}

void MacroContentPanel::InitAfterAllGUILoaded(DeclarativeUI::SShared& ioShared)
{
    ForgetParts();
    MappingFamily family;
    if (!mManager.GetEditedMacroFamily(family))
        return;
    for (size_t n = 1; n <= family.mParamIds.size(); ++n)
    {
        const std::string number = std::to_string(n);
        MacroDestinationRow row;
        row.mButton = Required<Button>(*this, "Macro Container " + number, false, "mButton", kLineOfButton);
        row.mButton->AddListener(this);
        mRows.push_back(row);
        MacroDestinationRow& added = mRows.back();
        added.mMinSlider = Required<DeclarativeUI::ISlider>(*row.mButton, "Macro Min " + number + " Knob", false,
                                                            "mMinSlider", kLineOfMinSlider);
        added.mMaxSlider = Required<DeclarativeUI::ISlider>(*row.mButton, "Macro Max " + number + " Knob", false,
                                                            "mMaxSlider", kLineOfMaxSlider);
        added.mMacroViewSlider = Required<DeclarativeUI::ISlider>(*this, "Macro Envelope " + number + " Macro View",
                                                                  true, "mMacroViewSlider", kLineOfMacroViewSlider);
        added.mMacroEnv = Required<BasicMultiPointEnvelopEditor>(*this, "Macro Envelope " + number + " Editor", true,
                                                                 "mMacroEnv", kLineOfMacroEnv);
        added.mMacroEnv->addMouseListener(this, true);
    }
    auto* parent = Named<DeclarativeUI::SmartComponent>(ioShared, "macroPanel");
    if (parent == nullptr)
        ThrowMissing("parent", kLineOfParent);
    const size_t macros = mManager.GetMappingSet(0).macroParamIds.size();
    for (size_t n = 1; n <= macros; ++n)
    {
        const std::string number = std::to_string(n);
        MacroControlRow row;
        row.mToolbarSlider = Named<DeclarativeUI::ISlider>(ioShared, "Toolbar_Macros " + number + " Slider");
        row.mInfoKnob = Named<DeclarativeUI::ISlider>(ioShared, "Info Macro " + number + " Knob");
        row.mKnob = Optional<DeclarativeUI::ISlider>(parent, "Macro " + number + " Knob");
        row.mNameBox = Optional<JuceVelmoraLib::TextBoxControlled>(parent, "Macro " + number + " Name");
        mMacroRows.push_back(row);
    }
    mAddDestination = dynamic_cast<Button*>(parent->GetChild("Panel Macro Add Destination", true));
    if (mAddDestination == nullptr)
        ThrowMissing("mAddDestination", kLineOfAddDestination);
    mAddDestination->AddListener(this);
    UpdateMacroControlsEnabled();
    mInitialised = true;
}

void MacroContentPanel::BindRow(const MacroDestinationRow& inRow, const MappingFamily& inFamily, size_t inIndex)
{
    BindSlider(inRow.mMinSlider, At(inFamily.mMinValueIds, inIndex));
    BindSlider(inRow.mMaxSlider, At(inFamily.mMaxValueIds, inIndex));
    BindSlider(inRow.mMacroViewSlider, At(inFamily.mOwners, inIndex));
    if (inRow.mMacroEnv == nullptr || inIndex >= inFamily.mEnvSteps.size())
        return;
    const EnvStep& env = inFamily.mEnvSteps[inIndex];
    const size_t points = std::min(env.mXParamIds.size(), env.mYParamIds.size());
    for (size_t k = 0; k < points; ++k)
    {
        inRow.mMacroEnv->SetParamIdAt(static_cast<int32_t>(2 * k), env.mXParamIds[k], false);
        inRow.mMacroEnv->SetParamIdAt(static_cast<int32_t>(2 * k + 1), env.mYParamIds[k], false);
    }
    inRow.mMacroEnv->SetParamIdAt(static_cast<int32_t>(2 * points), static_cast<ParamId>(env.mCountParamId), false);
    inRow.mMacroEnv->RecreateParamControllers();
}

void MacroContentPanel::BindMacroControls(const MappingSet& inSet)
{
    for (size_t i = 0; i < mMacroRows.size(); ++i)
    {
        BindSlider(mMacroRows[i].mKnob, At(inSet.macroParamIds, i));
        if (mMacroRows[i].mNameBox != nullptr && At(inSet.macroNameParamIds, i) != kNoParamId)
            mMacroRows[i].mNameBox->SetParamIdAt(0, inSet.macroNameParamIds[i], true);
    }
}

void MacroContentPanel::Refresh()
{
    if (!mInitialised || mUpdating)
        return;
    mAnchorRow = -1;
    bool prefixed = false;
    if (JuceVelmoraLib::IPresetManager* presets = mManager.GetPresetManager())
    {
        const JuceVelmoraLib::PresetDataId& id = presets->mCurrentPresetId;
        prefixed = id.mMode == 1 && (id.mInstrumentKey == 60 || id.mInstrumentKey == 1) &&
                   id.GetInstrumentPart1() != 0 && id.GetInstrumentPart2() != 0;
    }
    mManager.PublishMacroAssigned(kNoParamId, 0);
    MappingFamily family;
    if (!mManager.GetEditedMacroFamilyOfDisplayedSlot(family))
    {
        for (const MacroDestinationRow& row : mRows)
            row.mButton->setVisible(false);
        return;
    }
    const uint32_t displayed = mManager.GetDisplayedSlot();
    if (displayed != 0 && mManager.GetCurrentSlot() == 0)
        mManager.SetAssignMode(false);
    const ParamId assignTarget = mManager.ReadPublishedAssignTarget();
    const size_t count = RowCount(family);
    if (count > 0)
        mManager.SelectAssignTarget(family.mOwners[0], true);
    bool anyNamed = false;
    for (size_t i = 0; i < count; ++i)
    {
        const MacroDestinationRow& row = mRows[i];
        BindRow(row, family, i);
        ParamId destination = kNoParamId;
        const bool found = mManager.GetMappedParamTarget(family.mOwners[i], destination, static_cast<int64_t>(i));
        std::string name = found ? mManager.GetMappingDisplayName(destination, false) : std::string();
        if (!found)
            destination = kNoParamId;
        std::string prefix;
        if (destination != kNoParamId)
        {
            const uint32_t slot = SlotOf(destination);
            if (slot >= ParamMappingMgr::kSlotCount)
                VLOG("internal", CLog::kError, "out of range param id ", destination, ". Deduced slot id :", slot);
            else if ((slot == 1 || slot == 2) && mManager.IsMacroDescriptor(destination))
            {
                const MappingSet& set = mManager.GetMappingSet(slot);
                const auto macro = std::find(set.macroParamIds.begin(), set.macroParamIds.end(), destination);
                const auto k = static_cast<size_t>(macro - set.macroParamIds.begin());
                if (macro != set.macroParamIds.end() && k < set.macroNames.size() && !set.macroNames[k].empty())
                    name = set.macroNames[k];
            }
            if (slot != 0 && prefixed)
                prefix = "P" + std::to_string(slot) + " ";
        }
        row.mButton->SetText(prefix + name);
        row.mButton->setVisible(!name.empty());
        row.mButton->SetToggled(row.mButton->isVisible() && assignTarget != kNoParamId && assignTarget == destination);
        if (found)
            mManager.PublishMacroAssigned(destination, 1);
        anyNamed = anyNamed || !name.empty();
    }
    if (displayed <= 2)
    {
        BindMacroControls(mManager.GetMappingSet(displayed));
        if (const std::optional<size_t> edited = mManager.GetEditedMacroIndex(); edited && *edited < mMacroRows.size())
            for (DeclarativeUI::ISlider* slider : {mMacroRows[*edited].mToolbarSlider, mMacroRows[*edited].mInfoKnob})
                if (slider != nullptr)
                    slider->setEnabled(anyNamed);
    }
}

void MacroContentPanel::UpdateMacroControlsEnabled()
{
    const uint32_t displayed = mManager.GetDisplayedSlot();
    if (displayed > 2)
        return;
    const bool midi = mManager.IsMidiAssignValueOn();
    const MappingSet& set = mManager.GetMappingSet(displayed);
    for (size_t i = 0; i < mMacroRows.size(); ++i)
    {
        bool mapped = false;
        if (i < set.macroParamIds.size())
            if (const auto family = set.families.find("Macro" + std::to_string(i + 1) + "_Mapped");
                family != set.families.end())
                mapped = mManager.HoldsAnyDestination(family->second);
        for (DeclarativeUI::ISlider* slider : {mMacroRows[i].mToolbarSlider, mMacroRows[i].mInfoKnob})
            if (slider != nullptr)
                slider->setEnabled(mapped || midi);
    }
    if (isShowing())
        Refresh();
}

void MacroContentPanel::QuitAssignMode()
{
    if (mAddDestination != nullptr && mAddDestination->IsToggled())
        mAddDestination->SetToggled(false);
    mManager.SetAssignMode(false);
    mManager.PublishAssignTarget(kNoParamId);
    mManager.PublishMacroAssigned(kNoParamId, 0);
}

void MacroContentPanel::RebindAfterSlotCleared(uint32_t inSlot)
{
    const uint32_t displayed = mManager.GetDisplayedSlot();
    const int32_t stored = displayed <= 2 ? mManager.GetMappingSet(displayed).slot : 3;
    if (inSlot == 0 || static_cast<int32_t>(inSlot) != stored)
        return;
    MappingFamily family;
    if (mManager.GetEditedMacroFamily(family))
        for (size_t i = 0; i < RowCount(family); ++i)
            BindRow(mRows[i], family, i);
    if (!mManager.GetMappingSet(0).macroParamIds.empty())
        BindMacroControls(mManager.GetMappingSet(0));
}

void MacroContentPanel::NotifyVisibilityChanged(bool inShowing)
{
    SmartComponent::NotifyVisibilityChanged(inShowing);
    if (inShowing)
        Refresh();
    else
        QuitAssignMode();
}

void MacroContentPanel::onSmartComponentDeleted(DeclarativeUI::SmartComponent* inComponent)
{
    if (inComponent == mAddDestination)
        mAddDestination = nullptr;
    // The rows go; the parts that remain keep reaching the panel (the add-destination button still
    // switches assign mode), except the envelope editors' mouse events, which no row would claim.
    for (const MacroDestinationRow& row : mRows)
        if (row.mMacroEnv != nullptr)
            row.mMacroEnv->removeMouseListener(this);
    mRows.clear();
    mMacroRows.clear();
    mAnchorRow = -1;
}

//--- Clicks and keys -------------------------------------------------------------------------------------

void MacroContentPanel::RemoveMapping(const MappingFamily& inFamily, size_t inRow)
{
    mUpdating = true;
    mManager.PublishAssignTarget(kNoParamId);
    mManager.SetMappedParameterModel(inFamily.mOwners[inRow], kNoParamId, static_cast<int64_t>(inRow));
    mManager.MarkPresetModified();
    mUpdating = false;
}

void MacroContentPanel::onSmartComponentClicked(DeclarativeUI::SmartComponent* inComponent,
                                                const juce::MouseEvent& inEvent)
{
    if (inComponent == nullptr)
        return;
    if (inComponent == mAddDestination)
    {
        if (mManager.IsAssignMode())
        {
            if (mAddDestination->IsToggled())
                mAddDestination->SetToggled(false);
            mManager.SetAssignMode(false);
        }
        else
        {
            const uint32_t displayed = mManager.GetDisplayedSlot();
            if (JuceVelmoraLib::IPresetManager* presets = mManager.GetPresetManager())
                presets->SelectCurrentSlot(static_cast<int>(displayed));
            if (IMacroPanelView* panel = mManager.GetMacroPanel())
                panel->OpenEditViewPanel(static_cast<int>(displayed));
            mManager.SetAssignMode(true);
        }
        mManager.PublishAssignTarget(kNoParamId);
        mManager.PublishMacroAssigned(kNoParamId, 0);
        Refresh();
        return;
    }
    MappingFamily family;
    if (!mManager.GetEditedMacroFamilyOfDisplayedSlot(family))
        return;
    const size_t count = RowCount(family);
    // On Linux Ctrl is the Command modifier (a selection click); the popup click is the right button.
    if (inEvent.mods.isPopupMenu())
    {
        for (size_t i = 0; i < count; ++i)
            if (mRows[i].mButton == inComponent)
            {
                juce::PopupMenu menu;
                menu.addItem(1, "Delete", true, false);
                JuceVelmoraLib::PickFromMenu(
                    menu, juce::PopupMenu::Options().withTargetComponent(mRows[i].mButton),
                    [safe = juce::Component::SafePointer<MacroContentPanel>(this), i](int inItem)
                    {
                        if (safe != nullptr)
                            safe->ApplyRowMenuItem(inItem, i);
                    });
                return;
            }
        return;
    }
    bool shift = false;
    const bool modifier = IsCommandOrShift(inEvent.mods, shift);
    std::vector<size_t> selected;
    int32_t lastClicked = -1;
    bool rangeAllowed = false;
    for (size_t i = 0; i < mRows.size(); ++i)
    {
        Button* button = mRows[i].mButton;
        if (button == nullptr)
            continue;
        if (button != inComponent)
        {
            if (!modifier)
            {
                if (button->IsToggled())
                    button->SetToggled(false);
            }
            else if (button->IsToggled())
                selected.push_back(i);
            continue;
        }
        if (shift)
            button->SetToggled(true);
        ParamId destination = kNoParamId;
        if (button->IsToggled())
        {
            selected.push_back(i);
            if (isShowing())
                grabKeyboardFocus();
            rangeAllowed = true;
            if (i < count && !mManager.GetMappedParamTarget(family.mOwners[i], destination, static_cast<int64_t>(i)))
                destination = kNoParamId;
        }
        mManager.PublishAssignTarget(destination);
        lastClicked = static_cast<int32_t>(i);
    }
    if (selected.size() == 1)
        mAnchorRow = static_cast<int32_t>(selected.front());
    else if (selected.size() > 1)
    {
        const bool anchorSelected = mAnchorRow >= 0 && std::find(selected.begin(), selected.end(),
                                                                 static_cast<size_t>(mAnchorRow)) != selected.end();
        if (modifier && !anchorSelected)
            mAnchorRow = lastClicked;
        if (shift && rangeAllowed)
        {
            const int32_t lo = std::min(lastClicked, mAnchorRow);
            const int32_t hi = std::max(lastClicked, mAnchorRow);
            const int32_t first = std::min(static_cast<int32_t>(selected.front()), lo);
            for (auto j = static_cast<size_t>(std::max(first, 0)); j < mRows.size(); ++j)
                if (mRows[j].mButton != nullptr)
                    mRows[j].mButton->SetToggled(static_cast<int32_t>(j) >= lo && static_cast<int32_t>(j) <= hi);
        }
    }
}

void MacroContentPanel::ApplyRowMenuItem(int inItem, size_t inRow)
{
    if (inItem != 1)
        return;
    MappingFamily family;
    if (!mManager.GetEditedMacroFamilyOfDisplayedSlot(family) || inRow >= RowCount(family))
        return;
    VLOG("gui", CLog::kInfo, "Right-Click - Delete Mapping ", inRow + 1);
    if (mRows[inRow].mButton != nullptr && mRows[inRow].mButton->IsToggled())
    {
        for (size_t j = 0; j < RowCount(family); ++j)
            if (mRows[j].mButton != nullptr && mRows[j].mButton->IsToggled())
                RemoveMapping(family, j);
    }
    else
    {
        mUpdating = true;
        mManager.PublishAssignTarget(kNoParamId);
        mManager.SetMappedParameterModelAndNotify(family.mOwners[inRow], kNoParamId, static_cast<int64_t>(inRow));
        mUpdating = false;
    }
    Refresh();
}

bool MacroContentPanel::keyPressed(const juce::KeyPress& inKey)
{
    MappingFamily family;
    if (!mManager.GetEditedMacroFamilyOfDisplayedSlot(family))
        return false;
    const size_t count = RowCount(family);
    const int code = inKey.getKeyCode();
    if (code == 'A' || code == 'a')
    {
        if (!inKey.getModifiers().isCommandDown())
            return false;
        if (count > 0 && mRows[0].mButton != nullptr)
        {
            const bool on = !mRows[0].mButton->IsToggled();
            for (size_t j = 0; j < count; ++j)
                if (mRows[j].mButton != nullptr)
                    mRows[j].mButton->SetToggled(on);
        }
        return true;
    }
    if (code == juce::KeyPress::backspaceKey || code == juce::KeyPress::deleteKey || code == 127 || code == 63272)
    {
        for (size_t j = 0; j < count; ++j)
            if (mRows[j].mButton != nullptr && mRows[j].mButton->IsToggled())
                RemoveMapping(family, j);
        Refresh();
        return true;
    }
    return false;
}

void MacroContentPanel::EnvelopeGesture(const juce::MouseEvent& inEvent, bool inBegin)
{
    // The row is the one of the first envelope editor above the pressed part.
    for (juce::Component* component = inEvent.eventComponent != nullptr ? inEvent.eventComponent->getParentComponent()
                                                                        : nullptr;
         component != nullptr; component = component->getParentComponent())
        if (auto* editor = dynamic_cast<BasicMultiPointEnvelopEditor*>(component))
        {
            for (const MacroDestinationRow& row : mRows)
                if (row.mMacroEnv == editor)
                {
                    const ParamId id = row.mMinSlider != nullptr ? row.mMinSlider->GetParamIdFromIdx(0) : kNoParamId;
                    if (inBegin)
                        mManager.GetController().BeginEdit(ChangeSource::kMacroGesture, id);
                    else
                        mManager.GetController().EndEdit(ChangeSource::kMacroGesture, id);
                }
            return;
        }
}

void MacroContentPanel::mouseDown(const juce::MouseEvent& inEvent)
{
    EnvelopeGesture(inEvent, true);
}

void MacroContentPanel::mouseUp(const juce::MouseEvent& inEvent)
{
    EnvelopeGesture(inEvent, false);
}

} // namespace Velmora::WrapperLib
