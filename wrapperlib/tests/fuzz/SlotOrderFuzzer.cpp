// Feeds arbitrary bytes to a draggable slot container as its processing-order parameter (preset
// data): of the declared size, or of another when the first byte says so. The slots must stay a
// permutation of the container's own slots, and an order taken as valid must name each position once.

#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/widgets/DraggableSlotContainer.h"

#include "jucevelmoralib/tests/declarative/ParameterTestSupport.h"

#include "basictools/CLog.h"
#include "wrapperlib/tests/fuzz/FuzzCheck.h"
#include "wrapperlib/tests/fuzz/JuceFuzzSupport.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

using namespace Velmora;
using namespace Velmora::JuceVelmoraLib;

constexpr size_t kSlots = 5;

struct Fixture
{
    Fixture() : shared(nullptr, 0)
    {
        generator.mStoreWrites = true;
        generator.mParams[1] = Testing::FakeParameter("order", {}, 0.0f, 0.0f, kSlots);
        std::vector<uint32_t> ids{1};
        for (uint32_t i = 0; i < kSlots; ++i)
        {
            generator.mParams[10 + i] = Testing::FakeParameter("position", {"1", "2", "3", "4", "5"});
            ids.push_back(10 + i);
        }
        container = std::make_unique<DraggableSlotContainer>("chain", kSlots, &generator, ids);
        container->setBounds(0, 0, 500, 20);
        for (uint8_t i = 0; i < kSlots; ++i)
        {
            auto slot = std::make_unique<DraggableSlot>("s" + std::to_string(i), i, std::vector<std::string>{}, shared);
            slot->setBounds(0, 0, 100, 20);
            container->addAndMakeVisible(slot.get());
            container->AddSmartChild(std::move(slot));
        }
        container->UpdateAfterChildrenLoading();
        original = container->GetSlots();
    }

    Testing::FakeParameterGenerator generator;
    DeclarativeUI::SShared shared;
    std::unique_ptr<DraggableSlotContainer> container;
    std::vector<DraggableSlot*> original;
};

template <class Item> void Empty(std::vector<Item>& ioList)
{
    std::vector<Item>().swap(ioList);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    CLog::GetInstance().SetConsoleOutput(false);
    // A failed JUCE assertion is a finding, not a line in the output.
    Velmora::Fuzz::StartJuceForTheRun();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* inData, size_t inSize)
{
    static Fixture* sFixture = new Fixture();
    Fixture& fixture = *sFixture;
    if (inSize == 0)
        return 0;
    // Mostly the declared size, as a real parameter has; sometimes any length.
    const size_t length = inData[0] % 4 == 0 ? inSize - 1 : std::min(inSize - 1, kSlots);
    std::vector<char>& data = fixture.generator.mParams[1].mData;
    data.assign(reinterpret_cast<const char*>(inData + 1), reinterpret_cast<const char*>(inData + 1 + length));
    fixture.container->OnParamChanged(1);

    std::vector<DraggableSlot*> shown = fixture.container->GetSlots();
    std::vector<DraggableSlot*> expected = fixture.original;
    std::sort(shown.begin(), shown.end());
    std::sort(expected.begin(), expected.end());
    if (shown != expected)
        std::abort();
    const std::vector<uint8_t>& order = fixture.container->GetOrder();
    std::vector<bool> seen(order.size(), false);
    for (const uint8_t byte : order)
    {
        if (byte >= order.size() || seen[byte])
            std::abort();
        seen[byte] = true;
    }
    // The fake logs every write; nothing here reads the logs, which would otherwise grow for the whole
    // run. They go with their room, so that each input's logs grow as the first input's did.
    Empty(fixture.generator.mWrites);
    Empty(fixture.generator.mValueNotifies);
    Empty(fixture.generator.mGestures);
    Empty(fixture.generator.mRebinds);
    return 0;
}
