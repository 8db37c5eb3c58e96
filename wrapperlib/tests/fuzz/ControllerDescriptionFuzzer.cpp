// Random controller description files through the reader, then the accepted actions' encoders. What it accepts must
// keep the records' promises: outputs and inputs pair up, every action's type and version has a message, items and
// values stay in their ranges. The same bytes as a file through the name walk, whose includes may name the file
// itself: it ends, and throws nothing but the XML tools' errors.

#include "FuzzCheck.h"

#include "Midi/HardwareItemMessages.h"
#include "Midi/OutputMidiManager.h"

#include "Params/ParamDescriptor.h"

#include "basictools/CException.h"
#include "basictools/CLog.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

#include <cstddef>
#include <cstdint>
#include <string_view>

using namespace Velmora;
using namespace Velmora::WrapperLib;
using Velmora::Fuzz::Check;

namespace {

void CheckAction(const HWAction& inAction)
{
    const auto type = inAction.GetType();
    Check(inAction.mType < kHWActionTypeCount);
    Check(type == HWActionType::SendCurrentValues || type == HWActionType::Rpn || type == HWActionType::Nrpn
              ? inAction.mVersion == 1
              : FindItemEncoder(inAction.mType, inAction.mVersion) != nullptr);
    Check(inAction.mOnValue >= -1 && inAction.mOnValue <= 127);
    for (const int32_t item : inAction.mItemIds)
        Check(item >= 0);
    Check(inAction.mValues.empty() || type == HWActionType::SetLedColorString);
}

// Checks every message an encoder sends: a whole SysEx frame or a control change.
class CheckingPort : public IMidiOutputPort
{
public:
    bool LockPort() override { return true; }
    bool UnlockPort() override { return true; }
    bool SendMessageNow(const juce::MidiMessage& inMessage) override
    {
        const uint8_t* data = inMessage.getRawData();
        const int size = inMessage.getRawDataSize();
        Check(size > 0);
        if (data[0] == 0xF0)
            Check(size >= 5 && data[size - 1] == 0xF7);
        else
            Check(size == 3 && (data[0] & 0xF0) == 0xB0 && data[1] < 0x80 && data[2] < 0x80);
        return true;
    }
    bool SendBlockOfMessagesNow(const juce::MidiBuffer& inBuffer) override
    {
        for (const juce::MidiMessageMetadata event : inBuffer)
            SendMessageNow(event.getMessage());
        return true;
    }
    bool SendSoftDisconnect() override { return true; }
    bool CanSpeak() override { return true; }
    int32_t GetLockState() override { return 0; }
};

// The accepted action's messages for a few values, the input's last bytes among them.
void Encode(const HWAction& inAction, const uint8_t* inData, size_t inSize)
{
    const ItemEncoder encoder = FindItemEncoder(inAction.mType, inAction.mVersion);
    if (encoder == nullptr)
        return;
    float fromInput = 0.0f;
    std::memcpy(&fromInput, inData + inSize - std::min<size_t>(inSize, 4), std::min<size_t>(inSize, 4));
    ItemMessageContext context;
    context.mSkipRpnNrpnFeedback = false;
    context.mRpnFormat = inSize % 2 == 0 ? MidiRPN::Signed14Bit : MidiRPN::Unsigned14Bit;
    static const ParamDescriptor kDescriptor;
    context.mDescriptorOf = [](uint32_t) { return &kDescriptor; };
    CheckingPort port;
    for (const float value : {0.0f, 0.5f, 1.0f, -1.0f, 2.0f, fromInput})
        encoder(port, inAction, ParamValue(value), context);
    encoder(port, inAction, ParamValue(inData, std::min<size_t>(inSize, 300)), context);
}

OutputMidiManager& Manager()
{
    static OutputMidiManager* manager = []
    {
        CLog::GetInstance().SetEnabled(false);
        OutputMidiManager::Seams seams;
        seams.mService = std::make_shared<SharedMidiOutputService>(std::make_shared<VirtualMidiSequencer>());
        auto* made = new OutputMidiManager(MidiRPN::Unsigned14Bit, std::move(seams));
        made->SetProductFile(std::string());
        return made;
    }();
    return *manager;
}

} // namespace

// The walk's errors are the XML tools' required-node and attribute errors; nothing else leaves it.
void WalkNames(const uint8_t* inData, size_t inSize)
{
    const std::filesystem::path& scratch = Velmora::Fuzz::ScratchFolder("controllernames");
    static Velmora::Fuzz::ScratchFile input(scratch / "main.xml");
    input.Write(inData, inSize);
    try
    {
        const std::vector<std::string> names = OutputMidiManager::ParseControllerNames(input.Path(), true, {});
        Check(names.size() <= inSize);
    }
    catch (const CException&)
    {
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* inData, size_t inSize)
{
    WalkNames(inData, inSize);
    OutputMidiManager::ParamLookup params;
    params.mIdFromName = [](const std::string& inName)
    { return inName.size() < 4 ? uint32_t(inName.size()) : 0xFFFFFFFFu; };
    params.mItemCount = [](uint32_t inId) { return static_cast<int32_t>(inId); };
    try
    {
        xml_tools::XmlDocumentHolder holder;
        holder.Parse(std::string_view(reinterpret_cast<const char*>(inData), inSize), "fuzz.xml");
        const rapidxml::xml_node<>* root = holder.GetDocument().first_node("rootnode");
        Manager().LoadMIDIControllers(root, "/nonexistent/fuzz.xml", params);
    }
    catch (const std::exception&)
    {
        return 0;
    }
    for (const MidiControllerDesc& desc : Manager().GetControllers())
    {
        Check(desc.mOutputNames.size() == desc.mInputNames.size());
        Check(desc.mMidiForward >= 0 && desc.mMidiForward <= 2);
        for (const auto& [id, action] : desc.mParamActions)
        {
            Check(action.mParamId == id);
            CheckAction(action);
            Encode(action, inData, inSize);
        }
        for (const auto& [cc, action] : desc.mControlActions)
        {
            Check(action.mCC == cc);
            CheckAction(action);
            Encode(action, inData, inSize);
        }
        for (const HWAction& action : desc.mInitActions)
        {
            CheckAction(action);
            Encode(action, inData, inSize);
        }
        for (const HWAction& action : desc.mCloseActions)
            CheckAction(action);
    }
    return 0;
}
