#include "jucevelmoralib/src/declarative/basics/BasicModel.h"

#include "jucevelmoralib/src/core/Preset/PresetData.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetLoader.h"
#include "jucevelmoralib/src/declarative/IViewControlled.h"

#include <algorithm>
#include <cstring>

namespace Velmora::JuceVelmoraLib {

//--- BasicParametersDescriptors

const BasicParamEntry& BasicParametersDescriptors::Resolve(uint32_t inId) const
{
    const auto found = mEntries.find(inId);
    return found != mEntries.end() ? found->second : mDefault;
}

BasicParamEntry* BasicParametersDescriptors::Find(uint32_t inId)
{
    const auto found = mEntries.find(inId);
    return found != mEntries.end() ? &found->second : nullptr;
}

void BasicParametersDescriptors::Notify(uint32_t inId, const BasicParamEntry& inEntry) const
{
    // A copy: a view may unregister itself while it hears of the change.
    const std::set<DeclarativeUI::IViewControlled*> views = inEntry.mViews;
    for (DeclarativeUI::IViewControlled* view : views)
        if (view != nullptr)
            view->OnParamChanged(inId);
}

void BasicParametersDescriptors::SetData(uint32_t inId, const void* inData, size_t inSize, bool inNotify)
{
    BasicParamEntry* entry = Find(inId);
    if (entry == nullptr)
        return;
    entry->mHoldsData = true;
    if (inData != nullptr)
        entry->mData.assign(static_cast<const char*>(inData), static_cast<const char*>(inData) + inSize);
    else
        entry->mData.assign(inSize, '\0');
    if (inNotify)
        Notify(inId, *entry);
}

void BasicParametersDescriptors::SetValue(uint32_t inId, float inValue, bool inNotify)
{
    BasicParamEntry* entry = Find(inId);
    if (entry == nullptr)
        return;
    entry->mValue = inValue;
    if (inNotify)
        Notify(inId, *entry);
}

//--- BasicParameterController

BasicParameterController::BasicParameterController(uint32_t inId, DeclarativeUI::IViewControlled* inView)
    : mId(inId), mView(inView)
{
    Register();
}

BasicParameterController::~BasicParameterController()
{
    Unregister();
}

void BasicParameterController::Register()
{
    if (mView == nullptr)
        return;
    if (BasicParamEntry* entry = BasicParametersDescriptors::GetInstance().Find(mId))
        entry->mViews.insert(mView);
}

void BasicParameterController::Unregister()
{
    if (mView == nullptr)
        return;
    if (BasicParamEntry* entry = BasicParametersDescriptors::GetInstance().Find(mId))
        entry->mViews.erase(mView);
}

void BasicParameterController::Retarget(uint32_t inId)
{
    Unregister();
    mId = inId;
    Register();
}

DeclarativeUI::IParameterController::DataView BasicParameterController::GetDataValue() const
{
    const BasicParamEntry& entry = Entry();
    if (entry.mData.empty())
        return {};
    return {entry.mData.data(), entry.mData.size()};
}

std::string BasicParameterController::GetStringValue() const
{
    const BasicParamEntry& entry = Entry();
    return std::string(entry.mData.begin(), entry.mData.end());
}

int32_t BasicParameterController::GetIndex() const
{
    const int32_t count = GetItemCount();
    if (count < 1)
        return 0;
    const auto index = static_cast<int32_t>(GetValue() * static_cast<float>(count));
    return std::clamp(index, 0, count - 1);
}

float BasicParameterController::GetDisplayValue() const
{
    if (IsDiscrete())
        return static_cast<float>(GetIndex());
    const MappingTools::PotardMappingVariant& mapping = Entry().mMapping;
    float value = GetValue();
    if (mapping.IsFlipped())
        value = 1.0f - value;
    value = std::clamp(value, 0.0f, 1.0f);
    const float mapped = mapping.GetMapping().Map(value);
    if (mapping.HasOwnRange())
        return mapped;
    return mapping.GetMin() + (mapping.GetMax() - mapping.GetMin()) * mapped;
}

std::string BasicParameterController::GetValueText() const
{
    const BasicParamEntry& entry = Entry();
    const auto index = static_cast<size_t>(GetIndex());
    std::string text;
    if (index < entry.mItemNames.size())
        text = entry.mItemNames[index];
    else if (mView != nullptr)
        text = mView->GetTextForValue(mId, GetDisplayValue());
    else
        return {};
    if (!entry.mUnit.empty())
        text += " " + entry.mUnit;
    return text;
}

size_t BasicParameterController::GetDataSize() const
{
    return static_cast<size_t>(std::max(Entry().mDataSize, 0));
}

void BasicParameterController::SetDataValue(const void* inData, size_t inSize, bool inNotify)
{
    BasicParametersDescriptors::GetInstance().SetData(mId, inData, inSize, inNotify);
}

void BasicParameterController::SetValue(bool inNotify, float inValue)
{
    if (const std::optional<float> value = DeclarativeUI::ToParameterValue(inValue))
        BasicParametersDescriptors::GetInstance().SetValue(mId, *value, inNotify);
}

//--- BasicPresetParamWrapper

void BasicPresetParamWrapper::ApplyParamFromPreset(const PresetData& inPreset, uint32_t inId)
{
    BasicParametersDescriptors& table = BasicParametersDescriptors::GetInstance();
    if (table.Find(inId) == nullptr)
        return;
    const std::string name = GetParamName(inId);
    if (const auto text = inPreset.mStringValues.find(name); text != inPreset.mStringValues.end())
        table.SetData(inId, text->second.data(), text->second.size(), false);
    else if (const auto value = inPreset.mFloatValues.find(name); value != inPreset.mFloatValues.end())
        table.SetValue(inId, value->second, false);
}

void BasicPresetParamWrapper::StoreParamInPreset(PresetData& ioPreset, uint32_t inId)
{
    const BasicParamEntry& entry = BasicParametersDescriptors::GetInstance().Resolve(inId);
    const std::string name = GetParamName(inId);
    if (entry.mHoldsData)
        ioPreset.mStringValues[name] = std::string(entry.mData.begin(), entry.mData.end());
    else
        ioPreset.mFloatValues[name] = entry.mValue;
}

std::string BasicPresetParamWrapper::GetParamDisplayName(uint32_t inId) const
{
    return BasicParametersDescriptors::GetInstance().Resolve(inId).mDisplayName;
}

std::string BasicPresetParamWrapper::GetParamName(uint32_t inId) const
{
    return BasicParametersDescriptors::GetInstance().Resolve(inId).mName;
}

int32_t BasicPresetParamWrapper::GetParamGroup(uint32_t inId) const
{
    return BasicParametersDescriptors::GetInstance().Resolve(inId).mGroup;
}

std::vector<uint32_t> BasicPresetParamWrapper::GetParamIds(uint32_t /*inSlot*/, int32_t /*inSelector*/) const
{
    std::vector<uint32_t> ids;
    for (const auto& [id, entry] : BasicParametersDescriptors::GetInstance().GetEntries())
        ids.push_back(id);
    return ids;
}

std::string BasicPresetParamWrapper::GetInstrumentVersion(int32_t inInstrumentKey) const
{
    switch (inInstrumentKey)
    {
    case 3:
        return "2.2";
    case 6:
        return "3.3";
    case 60:
        return "1.1.1.1";
    default:
        return {};
    }
}

//--- BasicPresetManager

BasicPresetManager::BasicPresetManager()
{
    SetPresetLoader(std::make_unique<PresetLoader>(*this));
    SetPresetParamWrapper(std::make_unique<BasicPresetParamWrapper>(this));
}

} // namespace Velmora::JuceVelmoraLib
