#include "controller/gui/modulations/MultiModulationsCache.h"

#include "jucevelmoralib/src/core/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/widgets/actions/ViewLinked.h"

#include "basictools/CException.h"

#include <algorithm>

namespace Velmora::JuceVelmoraLib {

namespace {

// The lines the description errors name, as skins' authors know them.
constexpr int kNoMatrixLine = 23;
constexpr int kTooFewParamsLine = 28;
constexpr int kSizeLine = 35;

[[noreturn]] void ThrowDescriptionError(std::string inText, int inLine)
{
    throw CException(std::move(inText), SourceLocationWithoutExtension(__FILE__), inLine);
}

} // namespace

std::unique_ptr<MultiModulationsCache> MultiModulationsCache::Create(const rapidxml::xml_node<>& inNode,
                                                                     const std::string& inName,
                                                                     IPresetManager& ioPresetManager,
                                                                     DeclarativeUI::SShared& ioShared)
{
    std::vector<std::unique_ptr<ModulationsCache>> caches;
    UIBuilderUtils::ForEachNode(inNode, ioShared, "modulations",
                                               [&](const rapidxml::xml_node<>& inChild)
                                               { caches.push_back(ModulationsCache::Create(inChild, ioShared)); });
    if (caches.empty())
        ThrowDescriptionError("One ModulationCache is mandatory", kNoMatrixLine);
    if (caches.front()->GetParamsPerSlot() < 3)
        ThrowDescriptionError("Modulations parameters should be stored with src / dest / amount", kTooFewParamsLine);

    auto multi = std::make_unique<MultiModulationsCache>();
    const ModulationsCache& first = *caches.front();
    for (auto& cache : caches)
    {
        if (cache->GetSlotCount() != first.GetSlotCount())
            ThrowDescriptionError("All ModulationCache should have the same size", kSizeLine);
        // Links pair parameters index by index: a matrix of another layout would be linked to
        // unrelated parameters.
        if (cache->GetParamsPerSlot() != first.GetParamsPerSlot())
            VELMORA_THROW("All ModulationCache should have the same quantize");
        multi->mEntries.push_back(Entry{true, std::move(cache)});
    }

    const int32_t perSlot = first.GetParamsPerSlot();
    for (int32_t slot = 0; slot < first.GetSlotCount(); ++slot)
        for (int32_t param = 0; param < perSlot; ++param)
        {
            std::vector<uint32_t> ids;
            for (const Entry& entry : multi->mEntries)
                ids.push_back(entry.mCache->GetSlotParamId(slot, param));
            const std::string name = inName + "_Slot" + std::to_string(slot) + "_Param" + std::to_string(param);
            multi->mLinks.push_back(std::make_unique<ViewLinked>(name, ioPresetManager,
                                                                 ioShared.GetParameterControllerGenerator(), ids,
                                                                 ViewLinked::kNotified));
        }
    return multi;
}

MultiModulationsCache::~MultiModulationsCache()
{
    // The links go first, last to first, then the matrices.
    while (!mLinks.empty())
        mLinks.pop_back();
    while (!mEntries.empty())
        mEntries.pop_back();
}

ModulationsCache* MultiModulationsCache::GetCurrentCache() const
{
    const auto active = std::find_if(mEntries.begin(), mEntries.end(), [](const Entry& inEntry) { return inEntry.mActive; });
    return active == mEntries.end() ? nullptr : active->mCache.get();
}

void MultiModulationsCache::SetEntryActive(size_t inIndex, bool inActive)
{
    if (inIndex >= mEntries.size())
        return;
    mEntries[inIndex].mActive = inActive;
    mEntries[inIndex].mCache->SetEnabled(inActive);
}

size_t MultiModulationsCache::GetActiveCount() const
{
    return static_cast<size_t>(
        std::count_if(mEntries.begin(), mEntries.end(), [](const Entry& inEntry) { return inEntry.mActive; }));
}

} // namespace Velmora::JuceVelmoraLib
