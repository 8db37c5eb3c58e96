// A part's instrument as the controller's face shows it (SlotInstrumentLoader does the work), the
// calls it posts to the message thread in order, and the export of an instrument's parameter names.

#include "VST3/BaseController.h"

#include "GUI/JucedUIBuilder.h"
#include "Params/InstrumentParamDescArray.h"
#include "Params/InstrumentTable.h"
#include "VST3/MessageThread.h"

#include <fstream>
#include <string>

namespace Velmora::WrapperLib {

namespace {

// Text for a double-quoted XML attribute: a name written raw with a quote, '<' or '&' would leave an
// unreadable file.
std::string EscapedAttribute(std::string_view inText)
{
    std::string text;
    text.reserve(inText.size());
    for (const char c : inText)
        switch (c)
        {
        case '&':
            text += "&amp;";
            break;
        case '<':
            text += "&lt;";
            break;
        case '>':
            text += "&gt;";
            break;
        case '"':
            text += "&quot;";
            break;
        case '\'':
            text += "&apos;";
            break;
        default:
            text += c;
            break;
        }
    return text;
}

} // namespace

bool BaseController::LoadInstrumentParameterFile(int32_t inInstrumentKey)
{
    return inInstrumentKey > 0 && LoadInstrumentParamFile(static_cast<uint32_t>(inInstrumentKey)).first;
}

void BaseController::SwapSlotParamSets(uint32_t inSlot)
{
    if (inSlot == 0 || inSlot >= mSlotNb)
        return;
    SlotRecord& live = GetSlot(inSlot, 0);
    SlotRecord& loading = GetSlot(inSlot, 1);
    if (live.instrumentId.Load() != 0)
        live.mPreferences.Save();
    // The part's GUI reads the live parameters: it goes first, on the message thread.
    RunOnMessageThreadInOrder([inSlot](BaseController& ioController) { ioController.DestroyGUI(inSlot, false); });
    live.mHostParameters.clear();
    live.mInternalParameters.clear();
    std::swap(live.mHostParameters, loading.mHostParameters);
    std::swap(live.mInternalParameters, loading.mInternalParameters);
    // What a load left for its exchange was meant for the tables that just went live.
    loading.mActionsAtExchange.reset();
}

void BaseController::RunOnMessageThreadInOrder(std::function<void(BaseController&)> inCall)
{
    if (IsOnMessageThread())
    {
        inCall(*this);
        return;
    }
    PostToMessageThread(
        [alive = GetAliveToken(), this, call = std::move(inCall)]
        {
            if (alive.lock() != nullptr)
                call(*this);
        });
}

bool BaseController::ExportParamNames(const std::string& inPath, uint32_t inSlot)
{
    if (inSlot >= mSlotNb)
        return false;
    const uint32_t instrument = GetSlotInstrumentId(inSlot);
    std::string path = inPath;
    if (path.empty())
    {
        path = JucedUIBuilder::DeveloperOutputFolder() + "/" + GetInstrumentNameFromKey(instrument, true) +
               "_ParamNames.xml";
    }
    std::ofstream file(path, std::ios::out | std::ios::trunc);
    if (!file)
        return false;
    const InstrumentParamDescArray& table = InstrumentParamDescArray::GetInstance();
    const auto line = [&](ParamId inLocalId)
    {
        const ParamDescriptor& descriptor = table.GetDescriptor(instrument, inLocalId);
        file << "<param name=\"" << EscapedAttribute(descriptor.mName) << "\" display_name=\""
             << EscapedAttribute(descriptor.GetDisplayName()) << "\"/>\n";
    };
    file << "<rootnode>\n<vst>\n";
    for (size_t index = 0; index < table.GetVstParamCount(instrument); ++index)
        // The MIDI CC helpers are no parameters of the instrument.
        if ((table.GetDescriptor(instrument, static_cast<ParamId>(index)).mHostFlags & HostFlag::kIsMidiCcHelper) == 0)
            line(static_cast<ParamId>(index));
    file << "</vst>\n<internal>\n";
    for (size_t index = 0; index < table.GetInternalParamCount(instrument); ++index)
        line(static_cast<ParamId>(index) | kInternalParamBit);
    file << "</internal>\n</rootnode>\n";
    return true;
}

} // namespace Velmora::WrapperLib
