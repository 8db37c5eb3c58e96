#include "jucevelmoralib/src/widgets/waveform/MultiSampleMemory.h"

#include "jucevelmoralib/src/core/Utils/XMLUtils.h"
#include "jucevelmoralib/src/declarative/AttributeReader.h"
#include "jucevelmoralib/src/declarative/ParametersAttributes.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/widgets/dialogs/MessagePopup.h"
#include "jucevelmoralib/src/widgets/status/ParamTextDisplay.h"

#include "basictools/CException.h"
#include "basictools/xml_tools.h"

#include <algorithm>
#include <cmath>
#include <exception>

#undef VELMORA_FILE
#define VELMORA_FILE "jucevelmoralib/src/widgets/MultiSampleMemory.cpp"

namespace Velmora::JuceVelmoraLib {

namespace {
constexpr uint64_t kMinimumDurationMs = 1;
constexpr std::string_view kSamplePathPrefix = "sample-path-";
constexpr std::string_view kSwappableSource = "jucevelmoralib/src/widgets/SwappableSampleMemory";
} // namespace

MultiSampleMemory::Listener::Listener(MultiSampleMemory* inMemory, int64_t inSlot)
    : mListenedSlot(inSlot), mMemory(inMemory)
{
    if (mMemory != nullptr)
    {
        mMemory->mAttached.insert(this);
        mMemory->AddListener(this, inSlot);
    }
}

MultiSampleMemory::Listener::~Listener()
{
    if (mMemory != nullptr)
    {
        mMemory->RemoveListener(this, -1);
        mMemory->mAttached.erase(this);
    }
}

MultiSampleMemory::MultiSampleMemory(DeclarativeUI::IParameterControllerGenerator* inGenerator, Settings inSettings,
                                     DeclarativeUI::SShared* inShared)
    : IViewControlled(inGenerator, inSettings.mAllParamIds, nullptr),
      mSettings(std::move(inSettings)),
      mShared(inShared)
{
    for (const uint32_t id : mSettings.mSamplePathIds)
        if (GetParamIdxFromId(id) < 0 || !GetParamController(id).IsDataParam())
            VELMORA_THROW_FILE("MultiSampleMemory : sample path parameters should all be data.");
    const size_t slots = mSettings.mSamplePathIds.size();
    mListeners.resize(slots);
    mSamples.resize(slots);
    mPaths.resize(slots);
    RegisterSignal("HasSampleInSlot", DeclarativeUI::e_void_int_int, &mHasSampleInSlot);
}

MultiSampleMemory::~MultiSampleMemory()
{
    // A listener of every slot is told once.
    std::set<Listener*> listeners;
    for (const auto& slot : mListeners)
        listeners.insert(slot.begin(), slot.end());
    for (Listener* listener : listeners)
        listener->OnMemoryDestroyed();
    // Listeners whose slot was refused still point here: none may reach the memory once it is gone.
    for (Listener* listener : mAttached)
        listener->mMemory = nullptr;
    mFile.Close();
}

std::vector<uint32_t> MultiSampleMemory::SamplePathIds(const std::vector<uint32_t>& inIds,
                                                       const std::vector<std::string>& inTitles)
{
    std::vector<uint32_t> ids;
    for (size_t i = 0; i < inTitles.size() && i < inIds.size(); ++i)
        if (inTitles[i] == std::string(kSamplePathPrefix) + std::to_string(ids.size() + 1))
            ids.push_back(inIds[i]);
    return ids;
}

std::unique_ptr<MultiSampleMemory> MultiSampleMemory::Create(const rapidxml::xml_node<>& inNode,
                                                             DeclarativeUI::SShared& ioShared)
{
    const bool swappable = xml_tools::NameOf(inNode) == "swappable_sample_memory";
    // The building errors of each kind of memory are located at its own source.
    const std::string_view source = swappable ? kSwappableSource : VELMORA_LOCATION;
    Settings settings;
    settings.mName = ioShared.BasicShared::SubstituteConstants(
        xml_tools::ValueOf(XMLUtils::RequireAttribute("title", &inNode, nullptr, {}, source, __LINE__)));
    const DeclarativeUI::SParameterAttribute params =
        DeclarativeUI::ReadParametersAttributes(inNode, settings.mName, ioShared, "param");
    const XMLUtils::XmlAttribute& index =
        XMLUtils::RequireAttribute("memory-index", &inNode, nullptr, {}, source, __LINE__);
    settings.mMemoryIndex =
        XMLUtils::ReadAttributeNumber<int32_t>("memory-index", index, ioShared.GetDoubleConstants(), 2147483647);
    settings.mMaxDurationMs = AttributeReader(&inNode, ioShared, false).Unsigned("max-duration", 60000u);
    settings.mSamplePathIds = SamplePathIds(params.mParamIds, params.mParamNames);
    if (settings.mSamplePathIds.empty())
        throw CException(std::string(swappable ? "SwappableSampleMemory : swappable_sample_memory"
                                               : "MultiSampleMemory : multi_sample_memory") +
                             " must declare at least one sample with a multiple_params titled " + "sample-path-" + "N.",
                         source, __LINE__);
    if (swappable)
    {
        const auto found = std::find(params.mParamNames.begin(), params.mParamNames.end(), "selected-slot");
        const auto index = static_cast<size_t>(found - params.mParamNames.begin());
        if (found == params.mParamNames.end() || index >= params.mParamIds.size())
            throw CException(
                std::string(
                    "SwappableSampleMemory : swappable_sample_memory must declare one selected slot param titled ") +
                    "selected-slot" + ".",
                source, __LINE__);
        settings.mSelectedSlotId = params.mParamIds[index];
    }
    settings.mAllParamIds = params.mParamIds;
    if (swappable)
        return std::make_unique<SwappableSampleMemory>(ioShared.GetParameterControllerGenerator(), std::move(settings),
                                                       &ioShared);
    return std::make_unique<MultiSampleMemory>(ioShared.GetParameterControllerGenerator(), std::move(settings),
                                               &ioShared);
}

const SampleData* MultiSampleMemory::GetSampleData(uint64_t inSlot) const
{
    return inSlot < GetSlotCount() ? &mSamples[inSlot] : nullptr;
}

bool MultiSampleMemory::IsSlotEmpty(uint64_t inSlot) const
{
    if (inSlot >= GetSlotCount())
        return false;
    const SampleData* data = GetSampleData(inSlot);
    return data == nullptr || data->mChannelCount == 0;
}

std::string MultiSampleMemory::GetSamplePath(uint64_t inSlot) const
{
    return inSlot < GetSlotCount() ? mPaths[inSlot] : std::string();
}

bool MultiSampleMemory::ClearSlot(uint64_t inSlot)
{
    if (inSlot >= GetSlotCount())
        return false;
    mSamples[inSlot] = MakeEmptySampleData();
    return true;
}

void MultiSampleMemory::ShowError(const std::string& inMessage)
{
    if (mErrorPopup == nullptr)
    {
        DeclarativeUI::SmartComponent* root = mShared != nullptr ? mShared->GetRootView() : nullptr;
        DeclarativeUI::SmartComponent* child = root != nullptr ? root->GetChild("MessagePopup", true) : nullptr;
        mErrorPopup = dynamic_cast<MessagePopup*>(child);
        if (mErrorPopup == nullptr)
            return;
    }
    mErrorPopup->SetPopupType(IMessagePopup::kErrorKind);
    mErrorPopup->SetMessage(inMessage);
    mErrorPopup->Show();
}

bool MultiSampleMemory::LoadSlot(uint64_t inSlot, const std::string& inPath)
{
    if (inSlot >= GetSlotCount())
        return false;
    std::string error;
    if (LoadSampleFile(inPath, mSamples[inSlot], error, inSlot))
        return true;
    if (!error.empty())
        ShowError(error);
    return false;
}

bool MultiSampleMemory::LoadSampleFile(const std::string& inPath, SampleData& outData, std::string& outError,
                                       uint64_t /*inSlot*/)
{
    struct CloseOnExit
    {
        SndfileWrapper& mFile;
        ~CloseOnExit() { mFile.Close(); }
    } close{mFile};
    try
    {
        // An empty path opens nothing and would keep the previous file's figures.
        if (inPath.empty() || !mFile.Open(inPath.c_str(), Sndfile::SFM_READ) || !mFile.IsOpen() ||
            mFile.mInfo.frames < 1)
        {
            outError = "An error occured when trying to load the sample " + inPath +
                       ". The file may be missing or is not a valid audio file.";
            return false;
        }
        SampleData data;
        ReadSampleFrames(mFile, data.mFirst, data.mSecond, mSettings.mMaxDurationMs, &data.mFirstOverview,
                         &data.mSecondOverview);
        const auto rate = static_cast<float>(mFile.mInfo.samplerate);
        // In double: 48 frames at 48 kHz are exactly 1 ms.
        const double duration =
            static_cast<double>(static_cast<float>(data.mFirst.size())) / (static_cast<double>(rate) * 0.001);
        if (!(duration >= static_cast<double>(kMinimumDurationMs)))
        {
            outError = inPath + " length is less than " + std::to_string(kMinimumDurationMs) + "ms.";
            return false;
        }
        data.mChannelCount = mFile.mInfo.channels == 2 ? 2 : 1;
        data.mSampleRate = rate;
        data.mFrameCount = data.mFirst.size();
        if (data.mChannelCount == 1)
        {
            data.mSecond.clear();
            data.mSecondOverview.Clear();
        }
        outData = std::move(data);
        return true;
    }
    catch (const std::exception& inError)
    {
        outError = "The following error occured when trying to load the sample " + inPath + ": " + inError.what();
    }
    catch (...)
    {
        outError = "An unknown error occured when trying to load the sample " + inPath +
                   ". It is possible that you are trying to load a file too heavy for your system.";
    }
    return false;
}

void MultiSampleMemory::AddListener(Listener* inListener, int64_t inSlot)
{
    if (inSlot == -1)
        for (auto& listeners : mListeners)
            listeners.insert(inListener);
    else if (inSlot >= 0 && static_cast<uint64_t>(inSlot) < GetSlotCount())
        mListeners[static_cast<size_t>(inSlot)].insert(inListener);
}

void MultiSampleMemory::RemoveListener(Listener* inListener, int64_t inSlot)
{
    if (inSlot == -1)
        for (auto& listeners : mListeners)
            listeners.erase(inListener);
    else if (inSlot >= 0 && static_cast<uint64_t>(inSlot) < GetSlotCount())
        mListeners[static_cast<size_t>(inSlot)].erase(inListener);
}

void MultiSampleMemory::NotifyListeners(uint64_t inSlot)
{
    // A copy: a listener may change what it listens to while it is told.
    for (Listener* listener : std::set<Listener*>(mListeners[inSlot]))
        if (mListeners[inSlot].count(listener) != 0 &&
            (listener->mListenedSlot == -1 || listener->mListenedSlot == static_cast<int64_t>(inSlot)))
            listener->OnSampleChanged(static_cast<int64_t>(inSlot));
}

void MultiSampleMemory::OnParamChanged(uint32_t inParamId)
{
    const auto& ids = mSettings.mSamplePathIds;
    const auto found = std::find(ids.begin(), ids.end(), inParamId);
    if (found == ids.end())
        return;
    const auto slot = static_cast<uint64_t>(found - ids.begin());
    const std::string text = DataParamText(GetParamController(inParamId));
    bool changed = false;
    if (!text.empty())
    {
        mPaths[slot] = text;
        changed = LoadSlot(slot, text);
    }
    else if (!mPaths[slot].empty())
    {
        mPaths[slot].clear();
        changed = ClearSlot(slot);
    }
    if (changed)
        NotifyListeners(slot);
    mHasSampleInSlot(static_cast<int>(slot), IsSlotEmpty(slot) ? 0 : 1);
}

SwappableSampleMemory::SwappableSampleMemory(DeclarativeUI::IParameterControllerGenerator* inGenerator,
                                             Settings inSettings, DeclarativeUI::SShared* inShared)
    : MultiSampleMemory(inGenerator, std::move(inSettings), inShared)
{
}

const SampleData* SwappableSampleMemory::GetSampleData(uint64_t inSlot) const
{
    return inSlot == mSelectedSlot ? MultiSampleMemory::GetSampleData(inSlot) : nullptr;
}

bool SwappableSampleMemory::IsSlotEmpty(uint64_t inSlot) const
{
    return inSlot == mSelectedSlot ? MultiSampleMemory::IsSlotEmpty(inSlot) : true;
}

bool SwappableSampleMemory::LoadSlot(uint64_t inSlot, const std::string& inPath)
{
    return inSlot == mSelectedSlot && MultiSampleMemory::LoadSlot(inSlot, inPath);
}

bool SwappableSampleMemory::ClearSlot(uint64_t inSlot)
{
    return inSlot == mSelectedSlot && MultiSampleMemory::ClearSlot(inSlot);
}

void SwappableSampleMemory::OnParamChanged(uint32_t inParamId)
{
    if (inParamId != mSettings.mSelectedSlotId)
    {
        MultiSampleMemory::OnParamChanged(inParamId);
        return;
    }
    if (GetParamIdxFromId(inParamId) < 0)
        return;
    // The plain value: the item's index for a discrete parameter, else the value in its units.
    const DeclarativeUI::IParameterController& controller = GetParamController(inParamId);
    const float value =
        controller.IsDiscrete() ? static_cast<float>(controller.GetIndex()) : controller.GetDisplayValue();
    const float plain = std::isfinite(value) && value > 0.0f ? std::trunc(value) : 0.0f;
    const auto slot = static_cast<uint64_t>(plain);
    if (slot >= GetSlotCount() || slot == mSelectedSlot)
        return;
    ClearSlot(mSelectedSlot);
    mSelectedSlot = slot;
    // A slot without a path stays empty: there is no file to complain about.
    if (mPaths[slot].empty())
        return;
    if (LoadSlot(slot, mPaths[slot]))
        NotifyListeners(slot);
}

} // namespace Velmora::JuceVelmoraLib
