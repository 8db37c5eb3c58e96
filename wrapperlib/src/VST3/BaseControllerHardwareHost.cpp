#include "VST3/BaseControllerHardwareHost.h"

#include "VST3/AccessibilityAnnouncement.h"
#include "VST3/BaseController.h"

#include "jucevelmoralib/src/Preset/IPresetManager.h"
#include "jucevelmoralib/src/PresetBrowser/PresetBrowserController.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace Velmora::WrapperLib {

// What the preset browser controller offers the hardware today: loading a path into a part.
class BaseControllerHardwareHost::Browser final : public IHardwareBrowser
{
public:
    explicit Browser(BaseController& inController) : mController(inController) {}

    bool LoadPresetFromPath(int32_t inMode, int32_t inSlot, const std::string& inPath, int32_t inFlags,
                            bool inAsync) override
    {
        return BrowserController().LoadPresetFromPath(inAsync, inSlot, inPath, inFlags, inMode);
    }

private:
    JuceVelmoraLib::PresetBrowserController& BrowserController() const
    {
        return *mController.GetPresetManager()->GetPresetBrowserController();
    }

    BaseController& mController;
};

BaseControllerHardwareHost::BaseControllerHardwareHost(BaseController& inController)
    : mController(inController), mBrowser(std::make_unique<Browser>(inController))
{
}

BaseControllerHardwareHost::~BaseControllerHardwareHost() = default;

std::optional<ParamId> BaseControllerHardwareHost::FindSlotParam(uint32_t inSlot, std::string_view inName) const
{
    // Before the slot holds its instrument there is nothing to look up.
    if (inSlot >= mController.GetSlotCount() || !mController.SlotHasInstrument(inSlot))
        return std::nullopt;
    const ParamId id = mController.GetFunParamNameToId(inSlot)(std::string(inName));
    return id != kNoParamId ? std::optional<ParamId>(id) : std::nullopt;
}

std::optional<ParamId> BaseControllerHardwareHost::FindParam(std::string_view inName) const
{
    return FindSlotParam(0, inName);
}

const ParamDescriptor* BaseControllerHardwareHost::GetDescriptor(ParamId inId) const
{
    return &mController.GetParamDescriptor(inId);
}

float BaseControllerHardwareHost::GetParamValue(ParamId inId) const
{
    return mController.GetParamValue(inId);
}

std::string BaseControllerHardwareHost::GetParamBytes(ParamId inId) const
{
    size_t size = 0;
    const void* data = mController.GetParamData(inId, size);
    return data != nullptr ? std::string(static_cast<const char*>(data), size) : std::string();
}

void BaseControllerHardwareHost::SetParamValue(ParamId inId, const ParamValue& inValue)
{
    ParamValue value = inValue;
    mController.SetParamValue(2u, inId, value);
}

bool BaseControllerHardwareHost::AddParamListener(ParamId inId, IParamListener& ioListener)
{
    mController.AddParamListener(inId, ioListener);
    return true;
}

uint32_t BaseControllerHardwareHost::GetSlotCount() const
{
    return mController.GetSlotCount();
}

std::optional<IHardwareControllerHost::MappedTarget> BaseControllerHardwareHost::GetMappedTarget(ParamId inId) const
{
    if (!mController.GetParamDescriptor(inId).mIsMappingProxy)
        return std::nullopt;
    ParamId target = kNoParamId;
    if (!mController.GetParamMappingMgr().GetSingleMappedParamTarget(inId, target) || target == kNoParamId)
        return MappedTarget{};
    const ParamDescriptor& descriptor = mController.GetParamDescriptor(target);
    return MappedTarget{target, descriptor.GetDisplayName().empty() ? descriptor.mName : descriptor.GetDisplayName()};
}

void BaseControllerHardwareHost::SelectSlotFromHardware(int32_t inDisplayedSlot, int32_t inSlot)
{
    mController.GetParamMappingMgr().SelectSlotFromHardware(static_cast<uint32_t>(inDisplayedSlot),
                                                            static_cast<uint32_t>(inSlot));
}

bool BaseControllerHardwareHost::CanUndo() const
{
    return mController.GetUndoSystem().CanUndo();
}

bool BaseControllerHardwareHost::CanRedo() const
{
    return mController.GetUndoSystem().CanRedo();
}

bool BaseControllerHardwareHost::HasPresetManager() const
{
    return mController.GetPresetManager() != nullptr;
}

JuceVelmoraLib::PresetData BaseControllerHardwareHost::GetLoadedPreset() const
{
    // The displays show the loaded preset's identity and parts: its values are not captured, which
    // would copy every parameter each time a display refreshes.
    JuceVelmoraLib::PresetData record;
    if (const JuceVelmoraLib::IPresetManager* manager = mController.GetPresetManager())
    {
        record.mId = manager->mCurrentPresetId;
        record.mChildren = manager->mCurrentParts;
        record.mChildLists = manager->mSlotParts;
    }
    return record;
}

bool BaseControllerHardwareHost::IsPresetModified() const
{
    return HasPresetManager() && mController.GetPresetManager()->IsPresetModified();
}

bool BaseControllerHardwareHost::CanOverwritePreset() const
{
    return HasPresetManager() && mController.GetPresetManager()->CanOverwritePreset();
}

float BaseControllerHardwareHost::GetMapControllerTabValue() const
{
    return HasPresetManager() ? mController.GetPresetManager()->GetMapControllerTabValue() : 0.0f;
}

std::string BaseControllerHardwareHost::GetPresetPath(const JuceVelmoraLib::PresetDataId& inId) const
{
    if (!HasPresetManager() || !mController.GetPresetManager()->HasPresetBrowserController())
        return {};
    return mController.GetPresetManager()->GetPresetBrowserController()->GetPresetFilePath(inId);
}

IHardwareBrowser* BaseControllerHardwareHost::GetBrowser() const
{
    return HasPresetManager() && mController.GetPresetManager()->HasPresetBrowserController() ? mBrowser.get()
                                                                                                : nullptr;
}

std::string BaseControllerHardwareHost::GetSelectedControllerName() const
{
    const OutputMidiManager* manager = mController.GetMidiOutputManager();
    return manager != nullptr ? manager->GetCurrentControllerName() : std::string();
}

const MidiControllerDesc* BaseControllerHardwareHost::GetSelectedControllerDesc() const
{
    const OutputMidiManager* manager = mController.GetMidiOutputManager();
    if (manager == nullptr || manager->GetCurrentControllerName().empty())
        return nullptr;
    return &manager->FindController(manager->GetCurrentControllerName());
}

bool BaseControllerHardwareHost::HasPortName() const
{
    const OutputMidiManager* manager = mController.GetMidiOutputManager();
    return manager != nullptr && (!manager->GetInputPortName().empty() || !manager->GetOutputPortName().empty());
}

bool BaseControllerHardwareHost::PortCanSpeak() const
{
    const OutputMidiManager* manager = mController.GetMidiOutputManager();
    IMidiOutputPort* port = manager != nullptr ? manager->GetControllerPort() : nullptr;
    return port == nullptr || port->CanSpeak();
}

void BaseControllerHardwareHost::PortSendSoftDisconnect()
{
    const OutputMidiManager* manager = mController.GetMidiOutputManager();
    if (IMidiOutputPort* port = manager != nullptr ? manager->GetControllerPort() : nullptr)
        port->SendSoftDisconnect();
}

std::string BaseControllerHardwareHost::GetHostName() const
{
    return mController.GetHostApplicationName();
}

void BaseControllerHardwareHost::BrowsePresetFromHardware(int32_t inSteps, float /*inValue*/)
{
    mController.BrowsePresetFromHardware(inSteps);
}

void BaseControllerHardwareHost::ValidatePresetFromHardware(bool inPressed)
{
    mController.ValidatePresetFromHardware(inPressed);
}

void BaseControllerHardwareHost::BrowseFilterFromHardware(int32_t inSteps, float /*inValue*/, bool inFlag)
{
    mController.BrowseFilterFromHardware(inSteps, inFlag);
}

void BaseControllerHardwareHost::ValidateFilterFromHardware(bool inPressed)
{
    mController.ValidateFilterFromHardware(inPressed);
}

void BaseControllerHardwareHost::ChangePartRange(int32_t inSteps)
{
    mController.IncrementPartKeyRange(inSteps);
}

void BaseControllerHardwareHost::ChangePartOctave(int32_t inPart, int32_t inSteps, bool inFlag)
{
    mController.IncrementPartTranspose(inPart, inSteps, inFlag);
}

void BaseControllerHardwareHost::ChangePartMidiChannel(int32_t inPart, int32_t inSteps)
{
    mController.IncrementPartMidiChannel(inPart, inSteps);
}

void BaseControllerHardwareHost::ShowHardwareText(const std::string& /*inText*/)
{
    // The manager's text is for the editor's hardware line, which this editor does not have. The
    // preset manager's hardware texts go the other way (to the manager's display): handing this
    // one to them would overwrite the display the manager just sent.
}

void BaseControllerHardwareHost::AnnounceForAccessibility(const std::string& inText)
{
    PostAccessibilityAnnouncement(inText);
}

} // namespace Velmora::WrapperLib
