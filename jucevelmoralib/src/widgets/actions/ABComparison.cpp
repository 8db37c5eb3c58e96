#include "jucevelmoralib/src/widgets/actions/ABComparison.h"

#include "jucevelmoralib/src/declarative/ParametersAttributes.h"
#include "jucevelmoralib/src/declarative/SShared.h"

#include "Params/Undo/IUndoSystem.h"

#include "basictools/CException.h"
#include "basictools/CLog.h"

#include <algorithm>
#include <optional>

#undef VELMORA_FILE
#define VELMORA_FILE "jucevelmoralib/src/actions/ABComparison.cpp"

namespace Velmora::JuceVelmoraLib {

using namespace DeclarativeUI;

namespace {

// Appends the candidates of first..last; the 64-bit counter ends even for an all-ones last id.
void ProbeRange(IParameterControllerGenerator& ioGenerator, uint64_t inFirst, uint64_t inLast,
                std::vector<uint32_t>& ioIds)
{
    for (uint64_t id = inFirst; id <= inLast; ++id)
    {
        const auto probe = ioGenerator.CreateParameterController(static_cast<uint32_t>(id), 0, nullptr);
        if (probe != nullptr && probe->IsCompareCandidate() && !probe->IsCompareExcluded())
            ioIds.push_back(static_cast<uint32_t>(id));
    }
}

} // namespace

std::unique_ptr<ABComparison> ABComparison::Create(const rapidxml::xml_node<>& inNode, const std::string& inTitle,
                                                   IPresetManager& ioPresetManager, SShared& ioShared)
{
    const auto attributes = ReadParametersAttributes(inNode, inTitle, ioShared, "param");
    const auto idOf = [&](std::string_view inName) -> std::optional<uint32_t>
    {
        const auto found = std::find(attributes.mParamNames.begin(), attributes.mParamNames.end(), inName);
        if (found == attributes.mParamNames.end())
            return std::nullopt;
        return attributes.mParamIds[static_cast<size_t>(found - attributes.mParamNames.begin())];
    };
    const auto lastHost = idOf("LastVSTParam");
    const auto lastInternal = idOf("LastInternalParam");
    const auto view = idOf("ABView");
    auto* generator = ioShared.GetParameterControllerGenerator();
    if (!lastHost || !lastInternal || !view || generator == nullptr)
        VELMORA_THROW_FILE(
            "[AB Comparison] last VST, last Internal, AB View, and preset loading params must be defined.");
    std::vector<uint32_t> ids;
    ProbeRange(*generator, 0, *lastHost, ids);
    if ((*lastInternal & 0x80000000u) != 0)
        ProbeRange(*generator, 0x80000000u, *lastInternal, ids);
    ids.push_back(*view);
    return std::make_unique<ABComparison>(inTitle, generator, ids, &ioPresetManager);
}

ABComparison::ABComparison(const std::string& inTitle, IParameterControllerGenerator* inGenerator,
                           const std::vector<uint32_t>& inParamIds, IPresetManager* ioPresetManager)
    : IViewControlled(inGenerator, inParamIds, nullptr),
      ISmartComponentListener(inTitle),
      mPresetManager(ioPresetManager),
      mViewParamId(inParamIds.back())
{
    for (size_t i = 0; i + 1 < inParamIds.size(); ++i)
    {
        const uint32_t id = inParamIds[i];
        auto& controller = GetParamControllerAt(i);
        if (controller.IsDataParam())
        {
            const size_t size = controller.GetDataSize();
            mCurrentData[id].assign(size, 0);
            mShadowData[id].assign(size, 0);
            mStoredData[id].assign(size, 0);
        }
        else
        {
            mCurrentValues[id] = 0.0f;
            mStoredValues[id] = controller.GetDefaultValue();
        }
    }
    RegisterSlot<void()>("SwitchStates", e_void_void, [this] { SwitchStates(); });
    RegisterSlot<void()>("DuplicateState", e_void_void, [this] { DuplicateCurrentState(); });
    RegisterSignal<void(int)>("StartSwitchingStates", e_void_int, &mStartSwitching);
}

ABComparison::~ABComparison()
{
    *mAlive = false;
}

size_t ABComparison::DataSizeOf(uint32_t inParamId)
{
    return GetParamController(inParamId).GetDataValue().mSize;
}

void ABComparison::OnParamChanged(uint32_t inParamId)
{
    if (mSwitching)
        return;
    if (const auto value = mCurrentValues.find(inParamId); value != mCurrentValues.end())
    {
        value->second = GetParamController(inParamId).GetValue();
        return;
    }
    if (const auto data = mCurrentData.find(inParamId); data != mCurrentData.end())
    {
        const auto view = GetParamController(inParamId).GetDataValue();
        const auto* bytes = static_cast<const uint8_t*>(view.mData);
        data->second.assign(bytes, bytes + view.mSize);
        mShadowData[inParamId] = data->second;
    }
}

void ABComparison::onAllGUILoaded()
{
    std::vector<uint32_t> ids;
    for (const auto& entry : mCurrentValues)
        ids.push_back(entry.first);
    for (const auto& entry : mCurrentData)
        ids.push_back(entry.first);
    for (const uint32_t id : ids)
        OnParamChanged(id);
    DuplicateCurrentState();
}

void ABComparison::FlipView()
{
    SetValueOf(mViewParamId, 1.0f - GetParamController(mViewParamId).GetValue(), false);
}

void ABComparison::SwitchStates()
{
    IUndoSystem* undo = ActionSupport::UndoOf(mPresetManager);
    const bool record = undo != nullptr && undo->IsRecording() && !undo->IsUndoingOrRedoing();
    if (record)
    {
        const auto step = [this, alive = mAlive]
        {
            if (!ActionSupport::IsAlive(alive))
                return false;
            Swap();
            FlipView();
            return true;
        };
        undo->AddLambdaChange(step, step, "Switch A / B");
        undo->SetRecording(false);
    }
    Swap();
    if (record)
        undo->SetRecording(true);
}

void ABComparison::Swap()
{
    mStartSwitching(1);
    mSwitching = true;
    for (const auto& [id, value] : mStoredValues)
        if (value != mCurrentValues[id])
            SetValueOf(id, value, false);
    std::swap(mCurrentValues, mStoredValues);
    for (auto& [id, stored] : mStoredData)
    {
        // The controller's size now; the buffers follow it.
        const size_t size = DataSizeOf(id);
        stored.resize(size, 0);
        SetDataOf(id, stored.data(), size, 0);
        auto& current = mCurrentData[id];
        auto& shadow = mShadowData[id];
        shadow.resize(size, 0);
        current = stored;
        stored = shadow;
        shadow = current;
    }
    mSwitching = false;
    mStartSwitching(0);
}

void ABComparison::DuplicateCurrentState()
{
    IUndoSystem* undo = ActionSupport::UndoOf(mPresetManager);
    if (undo != nullptr && !undo->IsUndoingOrRedoing())
    {
        auto values = mStoredValues;
        auto data = mStoredData;
        undo->AddLambdaChange(
            [this, alive = mAlive]
            {
                if (!ActionSupport::IsAlive(alive))
                    return false;
                Duplicate();
                return true;
            },
            [this, alive = mAlive, values, data]
            {
                if (!ActionSupport::IsAlive(alive))
                    return false;
                mStoredValues = values;
                mStoredData = data;
                return true;
            },
            "Duplicate A / B");
    }
    Duplicate();
}

void ABComparison::Duplicate()
{
    mStoredValues = mCurrentValues;
    for (auto& [id, stored] : mStoredData)
    {
        const auto& shadow = mShadowData[id];
        stored.assign(shadow.begin(),
                      shadow.begin() + static_cast<std::ptrdiff_t>(std::min(shadow.size(), DataSizeOf(id))));
    }
}

} // namespace Velmora::JuceVelmoraLib
