#pragma once

#include "Midi/HardwareControllerHost.h"

#include <memory>

namespace Velmora::WrapperLib {

class BaseController;

// The edit controller as the hardware-controller manager sees it. The browser answers the manager's
// own browsing questions neutrally; the controller's hardware browsing and part services are its.
// Message thread.
class BaseControllerHardwareHost final : public IHardwareControllerHost
{
public:
    explicit BaseControllerHardwareHost(BaseController& inController);
    ~BaseControllerHardwareHost() override;

    std::optional<ParamId> FindParam(std::string_view inName) const override;
    std::optional<ParamId> FindSlotParam(uint32_t inSlot, std::string_view inName) const override;
    const ParamDescriptor* GetDescriptor(ParamId inId) const override;
    float GetParamValue(ParamId inId) const override;
    std::string GetParamBytes(ParamId inId) const override;
    void SetParamValue(ParamId inId, const ParamValue& inValue) override;
    // An unknown parameter throws the controller's std::logic_error.
    bool AddParamListener(ParamId inId, IParamListener& ioListener) override;
    uint32_t GetSlotCount() const override;
    // Only what the state keeps: the reserved browsing parameters the hardware moves are not.
    bool IsShownOnHardware(ParamId inId) const override;
    // Macro and hardware-mapping proxies: their single mapped target under its display name.
    std::optional<MappedTarget> GetMappedTarget(ParamId inId) const override;

    bool HasMacroManager() const override { return true; }
    void SelectSlotFromHardware(int32_t inDisplayedSlot, int32_t inSlot) override;
    bool CanUndo() const override;
    bool CanRedo() const override;

    bool HasPresetManager() const override;
    JuceVelmoraLib::PresetData GetLoadedPreset() const override;
    bool IsPresetModified() const override;
    bool CanOverwritePreset() const override;
    // Factory presets may be overwritten in the sound-designer mode.
    bool AllowsFactoryOverwrite() const override;
    float GetMapControllerTabValue() const override;
    std::string GetPresetPath(const JuceVelmoraLib::PresetDataId& inId) const override;
    // The current state in a file of the presets' "tmp" folder.
    std::string SaveCurrentPresetBackup() override;
    IHardwareBrowser* GetBrowser() const override;

    std::string GetSelectedControllerName() const override;
    const MidiControllerDesc* GetSelectedControllerDesc() const override;
    bool HasPortName() const override;
    bool PortCanSpeak() const override;
    void PortSendSoftDisconnect() override;
    std::string GetHostName() const override;

    // The controller's hardware browsing and part services.
    void BrowsePresetFromHardware(int32_t inSteps, float inValue) override;
    void ValidatePresetFromHardware(bool inPressed) override;
    void BrowseFilterFromHardware(int32_t inSteps, float inValue, bool inFlag) override;
    void ValidateFilterFromHardware(bool inPressed) override;
    void ChangePartRange(int32_t inSteps) override;
    void ChangePartOctave(int32_t inPart, int32_t inSteps, bool inFlag) override;
    void ChangePartMidiChannel(int32_t inPart, int32_t inSteps) override;
    // The highlighted preset's liked mark, refused while a filter level (not an item leaf) is browsed.
    // Throws std::runtime_error without a browser controller.
    void ToggleLikedFromHardware(bool inStopTimer) override;

    void ShowHardwareText(const std::string& inText) override;
    void AnnounceForAccessibility(const std::string& inText) override;
    // The editor's library page, where the browser panel is.
    void ShowBrowserView() override;

private:
    class Browser;

    BaseController& mController;
    std::unique_ptr<Browser> mBrowser;
};

} // namespace Velmora::WrapperLib
