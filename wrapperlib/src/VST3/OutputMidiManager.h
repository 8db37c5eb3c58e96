#pragma once

#include "jucevelmoralib/src/Midi/MidiConfig.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Velmora::WrapperLib {

// The open output port of the current hardware controller.
class IControllerPort
{
public:
    virtual ~IControllerPort() = default;
    // Lets go of the device, which other clients may be waiting for.
    virtual void Release() = 0;
};

// What the manager knows of a described hardware controller.
struct ControllerDescription
{
    // A port that fails to open is shown to the user with a retry.
    static constexpr uint8_t kNoticeOnPortFailure = 2;

    std::string mName;
    uint8_t mFlags = 0;
};

// Makes the output ports of hardware controllers and words their failures.
class IMidiOutputPortFactory
{
public:
    virtual ~IMidiOutputPortFactory() = default;
    // The opened port; null when it cannot be opened.
    virtual std::unique_ptr<IControllerPort> OpenPort(const std::string& /*inPortName*/) const { return nullptr; }
    // The message shown when the port of that name could not be opened.
    virtual std::string GetOpenFailureMessage(const std::string& inPortName) const = 0;
};

// JUCE's own MIDI output ports. The default here: the vendor's single-client output library does
// not exist on this platform, so its absence is no error and shows no notice.
class JuceMidiOutputPortFactory final : public IMidiOutputPortFactory
{
public:
    std::string GetOpenFailureMessage(const std::string& inPortName) const override
    {
        return "Couldn't open port " + inPortName + ".";
    }
};

// The controller's MIDI output manager, in the least form the controller's start needs: which
// connected devices match a described hardware controller, and the name of the current one. No
// controller descriptions are loaded yet, so by default no device matches. Message thread.
class OutputMidiManager
{
public:
    // The connected devices that match a described controller, by controller name, in device order.
    using DeviceLister = std::function<std::vector<std::string>()>;

    explicit OutputMidiManager(std::unique_ptr<IMidiOutputPortFactory> inFactory = nullptr);
    virtual ~OutputMidiManager() = default;
    OutputMidiManager(const OutputMidiManager&) = delete;
    OutputMidiManager& operator=(const OutputMidiManager&) = delete;

    // The assignment manager's current configuration after a change; inCC is the controller whose
    // assignment changed, -1 when the whole configuration did. Kept for the controller's items.
    virtual void HandOverMidiConfig(const JuceVelmoraLib::MidiConfig& inConfig, int inCC);
    const JuceVelmoraLib::MidiConfig& GetMidiConfig() const noexcept { return mMidiConfig; }
    // Resends the connected controller's state (its lights show the learn mode). No controller
    // items are described yet, so there is nothing to send.
    virtual void RefreshController() {}

    // Lists the matching devices, logging "Device found : " and each name.
    std::vector<std::string> ScanDevices() const;
    void SetDeviceLister(DeviceLister inLister) { mDeviceLister = std::move(inLister); }

    const std::string& GetCurrentControllerName() const noexcept { return mCurrentControllerName; }
    void SetCurrentControllerName(std::string inName) { mCurrentControllerName = std::move(inName); }

    const IMidiOutputPortFactory& GetPortFactory() const noexcept { return *mPortFactory; }

    // Opens the named port through the factory and keeps it as the controller port. Message
    // thread only: elsewhere, and when the port does not open, false.
    bool OpenPort(const std::string& inPortName);
    // The name of the port last opened ("" before).
    const std::string& GetCurrentOutputPortName() const noexcept { return mCurrentOutputPortName; }
    // Null until a port opened.
    IControllerPort* GetControllerPort() const noexcept { return mControllerPort.get(); }

    // The descriptions of the known hardware controllers; none are loaded yet.
    void AddControllerDescription(ControllerDescription inDescription);
    const ControllerDescription* FindController(const std::string& inName) const;

    // How a 14-bit RPN/NRPN value becomes a parameter value: 0 signed around 8,192 and mapped
    // through the parameter's range, 1 plain value / 16,383. The current controller decides.
    int32_t GetRpnFormat() const noexcept { return mRpnFormat; }
    void SetRpnFormat(int32_t inFormat) noexcept { mRpnFormat = inFormat; }

    // The controller names a description file declares: with inMainFile the default controller's
    // (required then), every "controller" in order, then the names of the files its "include"s
    // name in its folder that are not listed yet. Empty (logged) when the file cannot be read or
    // has no "rootnode". An include that leaves the folder, or that is already being read, is
    // skipped and logged.
    static std::vector<std::string> ParseControllerNames(const std::string& inPath, bool inMainFile);

private:
    std::unique_ptr<IMidiOutputPortFactory> mPortFactory;
    DeviceLister mDeviceLister;
    std::string mCurrentControllerName;
    int32_t mRpnFormat = 1;
    std::string mCurrentOutputPortName;
    std::unique_ptr<IControllerPort> mControllerPort;
    std::vector<ControllerDescription> mControllerDescriptions;
    JuceVelmoraLib::MidiConfig mMidiConfig;
};

} // namespace Velmora::WrapperLib
