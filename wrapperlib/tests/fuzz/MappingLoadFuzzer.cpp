// Feeds arbitrary preset contents to the slot loading of the mapping manager: stored targets, macro
// values, mapping texts, the preset's version, mode and parts. Whatever the preset holds, loading and
// reloading a slot must not crash, hang or read out of bounds, and every target that stays in the
// live mapping state names a parameter of its own slot or none.

#include "Macros/MappingTestSupport.h"

#include "basictools/CLog.h"

#include <fuzzer/FuzzedDataProvider.h>

#include "FuzzCheck.h"
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace Velmora;
using namespace Velmora::WrapperLib;
using namespace Velmora::WrapperLib::Testing;
using Velmora::JuceVelmoraLib::PresetData;

// Names the loader looks for in a preset, so that most inputs reach the readers behind them.
constexpr std::array<std::string_view, 22> kNames = {
    "__Mapped__0",      "__Mapped__1",
    "Macro1_Mapped0",   "Macro1_Mapped1",
    "Macro2_Mapped0",   "Macro2_Mapped1",
    "Macro 1",          "Macro 2",
    "__Macro1",         "__Macro2",
    "MacroName1",       "MacroName2",
    "Amount1_0",        "EnvCount1_0",
    "EnvX1_0",          "EnvY1_0",
    "Base1_0",          "Total1_0",
    "Min1_0",           "Max1_0",
    "MapControllerTab", "HardwareMappingChanged",
};

// One instrument in three slots, built once: the contents tables are process-wide.
struct World
{
    World()
    {
        WriteFile(mFolder / "mapping.pref.xml", DefaultMacrosMappingFile());
        mKey = NewMappingInstrumentKey();
        const std::filesystem::path path = mFolder / "contents.xml";
        std::string text = MacroInstrumentContents(2);
        Velmora::ReplaceAll(text, "@KEY@", std::to_string(mKey));
        WriteFile(path, text);
        // The fixture instrument is not a product: the product's mandatory parameters are not asked for.
        ContentLoader loader(mKey, true, {});
        loader.SetTestBinaryQuery([] { return true; });
        if (loader.Load(path.string(), "Host") != MultiThreadLoader::kSucceeded)
            std::abort();

        for (uint32_t slot = 0; slot < 3; ++slot)
            mController.AddInstrument(slot, mKey);
        if (!mManager.Init(&mPresetManager, mKey))
            std::abort();
        const uint32_t instruments[] = {mKey};
        // Slot 0 last: it stays the current slot.
        for (const uint32_t slot : {1u, 2u, 0u})
        {
            if (!mManager.InitializeSlot(slot, mKey, instruments))
                std::abort();
            mManager.ActivateStagingSet(slot);
        }
        mManager.SetReady(true);
    }
    // The world is never destroyed (see GetWorld); the scratch folder still goes at exit.
    const std::filesystem::path& mFolder = Velmora::Fuzz::ScratchFolder("mappingloadfuzz");
    ResourcesFolderScope mResources{mFolder};
    uint32_t mKey = 0;
    // Made once: a controller and its manager per input would cost most of the time, and what one
    // input leaves behind is a state the next preset load must cope with anyway.
    FakeMappingController mController;
    UndoPresetManager mPresetManager;
    ParamMappingMgr mManager{mController, mController, mController};
};

World& GetWorld()
{
    static World* world = new World;
    return *world;
}

std::string PickName(FuzzedDataProvider& ioData)
{
    if (ioData.ConsumeBool())
        return std::string(kNames[ioData.ConsumeIntegralInRange<size_t>(0, kNames.size() - 1)]);
    return ioData.ConsumeRandomLengthString(24);
}

void FillPreset(FuzzedDataProvider& ioData, PresetData& ioPreset, FakeMappingController& ioController)
{
    ioPreset.mId.SetQBVersionLast(ioData.ConsumeRandomLengthString(12));
    ioPreset.mId.mMode = ioData.ConsumeIntegralInRange<int32_t>(-1, 3);
    ioPreset.mId.SetInstrumentPart1(ioData.ConsumeIntegral<int8_t>());
    ioPreset.mId.SetInstrumentPart2(ioData.ConsumeIntegral<int8_t>());
    const int entries = ioData.ConsumeIntegralInRange(0, 24);
    for (int i = 0; i < entries && ioData.remaining_bytes() > 0; ++i)
    {
        const std::string name = PickName(ioData);
        switch (ioData.ConsumeIntegralInRange(0, 2))
        {
        case 0:
            ioPreset.mFloatValues[name] = ioData.ConsumeFloatingPoint<float>();
            break;
        case 1:
            ioPreset.mStringValues[name] = ioData.ConsumeRandomLengthString(40);
            break;
        default:
            // A stored target as the host's state leaves it in the live parameter.
            try
            {
                ioController.SetTarget(name, ioData.ConsumeIntegral<int32_t>(), ioData.ConsumeIntegralInRange(0u, 2u));
            }
            catch (const std::out_of_range&)
            {
                // Not a parameter of the instrument: nothing is stored.
            }
            break;
        }
    }
}

template <class Item> void Empty(std::vector<Item>& ioList)
{
    std::vector<Item>().swap(ioList);
}

void CheckTargets(const ParamMappingMgr& inManager)
{
    for (uint32_t slot = 0; slot < 3; ++slot)
    {
        const MappingSet& set = inManager.GetMappingSet(slot);
        const auto found = set.families.find("__Mapped__");
        if (found == set.families.end())
            continue;
        for (const ParamId target : found->second.mTargets)
            Fuzz::Check(target == kNoParamId || (target & ~kInternalParamBit) / 1'000'000u == slot);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    GetWorld();
    CLog::GetInstance().SetConsoleOutput(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* inData, size_t inSize)
{
    World& world = GetWorld();
    FuzzedDataProvider data(inData, inSize);
    PresetData& preset = world.mPresetManager.mCurrentPreset;
    preset = PresetData{};
    FillPreset(data, preset, world.mController);
    // Whatever the preset holds, nothing escapes: a load cut short by an exception would leave the
    // slots with the previous preset's mappings.
    try
    {
        const uint32_t part = data.ConsumeIntegralInRange(0u, 3u);
        const uint32_t slot = data.ConsumeIntegralInRange(0u, 2u);
        (void)world.mManager.PrepareSlotLoad(preset, part, slot);
        world.mManager.LoadCurrentSlot(ChangeSource::kController, data.ConsumeBool(), data.ConsumeBool(),
                                       data.ConsumeBool(), slot);
        CheckTargets(world.mManager);
        world.mManager.ReloadSlot(part);
        CheckTargets(world.mManager);
    }
    catch (const std::exception& inError)
    {
        std::cerr << "Slot load stopped by: " << inError.what() << "\n";
        std::abort();
    }
    world.mPresetManager.RunTasks();
    // The fakes record every change and every part the browser was told; nothing here reads those
    // records, which would otherwise grow for the whole run. They go with their room, so that each
    // input's records grow as the first input's did. The next input comes later than the undo
    // history's join window, as a preset load does: its changes are a step of their own, and the
    // history keeps its limit rather than one step that grows with the run.
    Empty(world.mController.mChanges);
    Empty(world.mPresetManager.mBrowser->mSelectedParts);
    Empty(world.mPresetManager.mBrowser->mReloadedParts);
    world.mPresetManager.Later();
    return 0;
}
