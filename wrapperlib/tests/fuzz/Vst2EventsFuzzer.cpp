// A VST2 host's event block from random bytes: the first two bytes give the block size and the
// count the block claims (at most the events present, as a host's block holds), the rest are the
// events themselves. The conversion must keep every note inside the block, never exceed its
// lists, and map controllers only through the mapping.

#include "FuzzCheck.h"

#include "VST2/Vst2Events.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

using namespace Steinberg;
using namespace Velmora::WrapperLib::Vst2;

namespace {

struct EveryControllerMapping final : Vst::IMidiMapping
{
    VELMORA_LENT_FUNKNOWN
    tresult PLUGIN_API getMidiControllerAssignment(int32, int16 inChannel, Vst::CtrlNumber inNumber,
                                                   Vst::ParamID& outId) override
    {
        Velmora::Fuzz::Check(inChannel >= 0 && inChannel < 16);
        Velmora::Fuzz::Check(inNumber >= 0 && inNumber < Vst::kCountCtrlNumber);
        outId = static_cast<Vst::ParamID>(inNumber);
        return inNumber % 3 == 0 ? kResultFalse : kResultOk;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* inData, size_t inSize)
{
    if (inSize < 2)
        return 0;
    const int32_t blockSize = inData[0] * 8;
    const size_t present = (inSize - 2) / sizeof(VstEvent);
    std::vector<VstEvent> events(present);
    if (present > 0)
        std::memcpy(events.data(), inData + 2, present * sizeof(VstEvent));
    std::vector<VstEvent*> pointers;
    for (VstEvent& event : events)
        pointers.push_back(event.type == 0 ? nullptr : &event);
    std::vector<uint8_t> storage(sizeof(VstEvents) + pointers.size() * sizeof(VstEvent*));
    auto* block = reinterpret_cast<VstEvents*>(storage.data());
    block->numEvents = static_cast<int32_t>(std::min<size_t>(present, inData[1]));
    std::copy(pointers.begin(), pointers.end(), block->events);

    static FixedEventList list;
    static FixedParameterChanges changes;
    list.Clear();
    changes.Clear();
    EveryControllerMapping mapping;
    ConvertEvents(block, blockSize, &mapping, list, changes);

    Velmora::Fuzz::Check(list.getEventCount() <= block->numEvents);
    for (int32 i = 0; i < list.getEventCount(); ++i)
    {
        Vst::Event event{};
        Velmora::Fuzz::Check(list.getEvent(i, event) == kResultOk);
        Velmora::Fuzz::Check(event.sampleOffset >= 0 && event.sampleOffset < blockSize);
    }
    for (int32 i = 0; i < changes.getParameterCount(); ++i)
    {
        Vst::IParamValueQueue* queue = changes.getParameterData(i);
        Velmora::Fuzz::Check(queue != nullptr && queue->getParameterId() % 3 != 0);
        int32 last = -1;
        for (int32 p = 0; p < queue->getPointCount(); ++p)
        {
            int32 offset = 0;
            double value = 0;
            Velmora::Fuzz::Check(queue->getPoint(p, offset, value) == kResultOk);
            Velmora::Fuzz::Check(offset > last && offset < blockSize && value >= 0.0 && value <= 1.0);
            last = offset;
        }
    }
    return 0;
}
