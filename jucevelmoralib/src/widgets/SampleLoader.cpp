#include "jucevelmoralib/src/widgets/SampleLoader.h"

#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/widgets/WidgetAttributeReader.h"
#include "jucevelmoralib/src/widgets/dialogs/MessagePopup.h"

#include "basictools/CException.h"
#include "basictools/CLog.h"
#include "basictools/PathRules.h"
#include "basictools/stlutils/Numbers.h"
#include "basictools/stlutils/utils.h"

#include <cstdio>
#include <filesystem>
#include <functional>
#include <vector>

#undef VELMORA_FILE
#define VELMORA_FILE "jucevelmoralib/src/widgets/SampleLoader.cpp"

namespace Velmora::JuceVelmoraLib {

namespace {

namespace fs = std::filesystem;
using DeclarativeUI::e_void_string;
using DeclarativeUI::e_void_void;
constexpr std::string_view kNoManager = "[SAMPLE LOADER] Unable to find samples manager";

std::string ManagerText(const ISampleLoader::ISamplesManager::AudioSample& inSample)
{
    const std::string_view text = inSample.GetText();
    return std::string(text.substr(0, std::min(text.size(), text.find('\0'))));
}

// A number of milliseconds as written; text that is no number gives 0.
uint64_t ReadMilliseconds(const WidgetAttributeReader& inReader, std::string_view inName, uint64_t inDefault)
{
    if (!inReader.Has(inName))
        return inDefault;
    // An unsigned decimal number as strtoul reads it.
    return CNumber<unsigned long>::Ato(inReader.Raw(inName));
}

// "0.5" for 500, "2" for 2000: six decimals with the trailing zeros and point stripped.
std::string Seconds(uint64_t inMilliseconds)
{
    char buffer[64];
    std::snprintf(buffer, sizeof(buffer), "%.6f", static_cast<double>(static_cast<float>(inMilliseconds) * 0.001f));
    std::string text(buffer);
    while (!text.empty() && text.back() == '0')
        text.pop_back();
    if (!text.empty() && text.back() == '.')
        text.pop_back();
    return text;
}

// Whether the deleted path is the sample's path or one of its folders, element by element.
bool IsSameOrAncestor(const fs::path& inDeleted, const fs::path& inSample)
{
    const fs::path deleted = inDeleted.lexically_normal();
    const fs::path sample = inSample.lexically_normal();
    auto d = deleted.begin();
    auto s = sample.begin();
    for (; d != deleted.end() && s != sample.end(); ++d, ++s)
        if (*d != *s && !d->empty())
            return false;
    return d == deleted.end() || d->empty();
}

} // namespace

ISampleLoader::ISampleLoader(const std::string& inName, ISamplesManager* inManager)
    : Button(inName, false), mSamplesManager(inManager)
{
    if (mSamplesManager == nullptr)
        VELMORA_THROW_FILE(std::string(kNoManager));
    mSamplesManager->AddListener(this);
}

ISampleLoader::~ISampleLoader()
{
    if (mSamplesManager != nullptr)
        mSamplesManager->RemoveListener(this);
    mMessagePopup = nullptr;
    mSamplesManager = nullptr;
}

void ISampleLoader::ShowError(const std::string& inMessage)
{
    if (mMessagePopup == nullptr)
        return;
    mMessagePopup->SetPopupType(IMessagePopup::kErrorKind);
    mMessagePopup->SetMessage(inMessage);
    mMessagePopup->Show();
}

bool ISampleLoader::LoadSampleChecked(const std::string& inPath)
{
    // Without a path there is nothing to check: the probe would keep the previous file's figures.
    if (inPath.empty())
    {
        LoadSample(inPath);
        return mErrorText.empty();
    }
    const auto refuse = [this](const std::string& inMessage)
    {
        if (mShowMessagePopup)
            ShowError(inMessage);
        return false;
    };
    bool opened = false;
    try
    {
        opened = mProbe.Open(inPath.c_str(), Sndfile::SFM_READ);
    }
    catch (const std::exception& e)
    {
        // A missing reader library must not escape through a slot.
        return refuse(std::string("An error happened while opening the sample. ") + e.what());
    }
    if (!opened || mProbe.mInfo.frames <= 0 || mProbe.mInfo.samplerate <= 0)
        return refuse(std::string("An error happened while opening the sample. ") + mProbe.GetErrorText());

    const auto frames = static_cast<uint64_t>(mProbe.mInfo.frames);
    constexpr uint64_t kLargestFrames = std::numeric_limits<uint64_t>::max() / 1000;
    const bool tooLongToCount = frames > kLargestFrames;
    const uint64_t duration = tooLongToCount ? std::numeric_limits<uint64_t>::max()
                                             : frames * 1000 / static_cast<uint64_t>(mProbe.mInfo.samplerate);
    if (!tooLongToCount && mMinDurationMs <= duration && duration <= mMaxDurationMs)
    {
        LoadSample(inPath);
        return mErrorText.empty();
    }
    if (tooLongToCount || duration > mMaxDurationMs)
        return refuse("Sample is longer than " + std::to_string(mMaxDurationMs / 1000) + " seconds ");
    return refuse("Sample is shorter than " + Seconds(mMinDurationMs) + " seconds ");
}

void ISampleLoader::SetLoadResult(unsigned inCode, const std::string& /*inPath*/)
{
    if (inCode == ISamplesManager::kSuccess || inCode == ISamplesManager::kEmptySample)
    {
        mErrorText.clear();
    }
    else
    {
        mErrorText = "Error";
        VLOG("internal", CLog::kError,
             "[SAMPLE LOADER] Error loading sample: ", WrapperLib::GetSampleStatusText(inCode));
    }
    repaint();
}

void ISampleLoader::SamplesManagerDeleted(ISamplesManager* inManager)
{
    if (inManager == mSamplesManager)
        mSamplesManager = nullptr;
}

void ISampleLoader::SamplesManagerReplaced(ISamplesManager* inOld, ISamplesManager* inReplacement)
{
    if (inOld != nullptr)
        inOld->RemoveListener(this);
    mSamplesManager = inReplacement;
    if (mSamplesManager == nullptr)
        VELMORA_THROW_FILE(std::string(kNoManager));
    mSamplesManager->AddListener(this);
}

void ISampleLoader::InitAfterAllGUILoaded(DeclarativeUI::SShared& ioShared)
{
    if (!mShowMessagePopup)
        return;
    const std::string name = getName().toStdString();
    auto& component = DeclarativeUI::GetRequiredComponent(ioShared, "MessagePopup", name, {});
    mMessagePopup = dynamic_cast<MessagePopup*>(&component);
    if (mMessagePopup == nullptr)
        VELMORA_THROW_FILE("[" + name + "] Mandatory component MessagePopup has wrong type.");
}

bool ISampleLoader::RegisterSignalImpl(const std::string& inName)
{
    if (inName == "SampleLoaded")
    {
        RegisterSignal(inName, e_void_void, &mSampleLoaded);
        return true;
    }
    return Button::RegisterSignalImpl(inName);
}

const DeclarativeUI::SlotRow<ISampleLoader> ISampleLoader::kSlots[] = {
    {"FileSelected", &ISampleLoader::FileSelected},
    {"FileSelectedChecked", &ISampleLoader::FileSelectedChecked},
    {"FileDeleted", &ISampleLoader::FileDeleted},
};

bool ISampleLoader::RegisterSlotImpl(const std::string& inName)
{
    return DeclarativeUI::RegisterSlotNamed(*this, kSlots, inName) || Button::RegisterSlotImpl(inName);
}

// ---- Slots ----

void ISampleLoader::FileSelected(const std::string& inPath)
{
    LoadSample(inPath);
}

void ISampleLoader::FileSelectedChecked(const std::string& inPath)
{
    LoadSampleChecked(inPath);
}

void ISampleLoader::FileDeleted()
{
    LoadSample(std::string());
}

SampleLoader::SampleLoader(const std::string& inName, ISamplesManager* inManager,
                           DeclarativeUI::IParameterControllerGenerator* inGenerator,
                           const DeclarativeUI::ParamAttributesWithExpectedNames& inAttributes)
    : ISampleLoader(inName, inManager), IViewControlledWithParamList(inGenerator, inAttributes, this)
{
    CheckRequiredParam(inName, kSampleObject);
}

DeclarativeUI::ParamAttributesWithExpectedNames SampleLoader::ReadParamAttributes(const XmlNode& inNode,
                                                                                  const std::string& inName,
                                                                                  DeclarativeUI::SShared& ioShared)
{
    DeclarativeUI::SParameterAttribute params =
        DeclarativeUI::ReadParametersAttributes(inNode, inName, ioShared, "param");
    if (params.mParamIds.empty() || params.mParamIds.front() != params.mParamId)
    {
        params.mParamIds.insert(params.mParamIds.begin(), params.mParamId);
        params.mParamNames.insert(params.mParamNames.begin(), "sample-object");
    }
    return DeclarativeUI::ParamAttributesWithExpectedNames(std::move(params), {"sample-object", "sample-short-name"});
}

std::unique_ptr<SampleLoader> SampleLoader::Create(const XmlNode& inNode, const std::string& inName,
                                                   DeclarativeUI::SShared& ioShared)
{
    auto* manager = static_cast<ISamplesManager*>(ioShared.mSamplesManager);
    auto loader = std::make_unique<SampleLoader>(inName, manager, ioShared.GetParameterControllerGenerator(),
                                                 ReadParamAttributes(inNode, inName, ioShared));
    const ToggleAttributes toggle = GetToggleAttribute(inNode, ioShared);
    loader->SetToggleAttributes(toggle);
    loader->SetToggleable(toggle.mToggleable);
    loader->ApplyIconAndSwitchAttributes(inNode, ioShared, false);

    const WidgetAttributeReader reader(inNode, ioShared);
    loader->mShowMessagePopup = reader.StrictFlag("show-message-popup", true);
    loader->mMaxDurationMs = ReadMilliseconds(reader, "max-duration", loader->mMaxDurationMs);
    loader->mMinDurationMs = ReadMilliseconds(reader, "min-duration", 0);
    return loader;
}

uint32_t SampleLoader::RoleId(Role inRole) const
{
    const auto& ids = GetParamIdList();
    return inRole < ids.size() ? ids[inRole] : kNoParamId;
}

void SampleLoader::LoadSample(const std::string& inPath, uint32_t inParamId)
{
    if (mSamplesManager == nullptr)
        return;
    const unsigned code = mSamplesManager->SetSamplePath(inPath, inParamId, true);
    // Boost.Filesystem's names: ".wav" has an empty stem, a folder path ending in "/" is named ".".
    mSampleNameLoaded(PathRules::Filename(inPath));
    mSampleNameLoadedNoExt(PathRules::Stem(inPath));
    mSampleLoaded();
    if (RoleId(kSampleShortName) != kNoParamId && code == ISamplesManager::kSuccess)
        WriteShortName(inPath);
    SetLoadResult(code, inPath);
}

void SampleLoader::SampleChanged(int inId, unsigned inStatus, const std::string& inPath)
{
    if (static_cast<uint32_t>(inId) != RoleId(kSampleObject))
        return;
    SetLoadResult(inStatus, inPath);
    if (RoleId(kSampleShortName) != kNoParamId)
        WriteShortName(inPath);
}

void SampleLoader::ClearIfMatch(const std::string& inPath, bool inFolder, uint32_t inParamId)
{
    if (mSamplesManager == nullptr)
        return;
    const std::string text = ManagerText(mSamplesManager->GetAudioSample(inParamId));
    // Nothing loaded matches every deletion: the slot is unloaded again.
    if (text.empty())
    {
        LoadSample(std::string(), inParamId);
        return;
    }
    // The record may be relative to a sample folder: compare with the file it names. Once that file
    // or its folder is deleted the look-up fails, so a relative text stands under each sample folder.
    std::vector<fs::path> candidates;
    std::string resolved;
    if (mSamplesManager->ResolveSamplePath(mSamplesManager->GetAudioSample(inParamId), resolved) ==
            ISamplesManager::kSuccess &&
        !resolved.empty())
        candidates.emplace_back(resolved);
    else if (fs::path(text).is_absolute())
        candidates.emplace_back(text);
    else
        for (const std::string& root : mSamplesManager->GetSampleRoots())
            if (!root.empty())
                candidates.push_back(fs::path(root) / text);
    for (fs::path sample : candidates)
    {
        if (inFolder)
            sample = PathRules::ParentPath(sample.string());
        if (!inPath.empty() && !sample.empty() && IsSameOrAncestor(inPath, sample))
        {
            LoadSample(std::string(), inParamId);
            return;
        }
    }
}

std::string SampleLoader::ShortNameOf(const std::string& inPath, size_t inSize)
{
    std::string_view text(inPath);
    while (!text.empty() && (text.back() == '/' || text.back() == '\\'))
        text.remove_suffix(1);
    const size_t separator = text.find_last_of("/\\");
    if (separator != std::string_view::npos)
        text.remove_prefix(separator + 1);
    std::string name(RemoveExtension(text));
    name.resize(inSize, '\0');
    return name;
}

void SampleLoader::WriteShortName(const std::string& inPath)
{
    const auto& slots = GetParamSlots();
    if (kSampleShortName >= slots.size() || slots[kSampleShortName].mController == nullptr)
        return;
    DeclarativeUI::IParameterController& controller = *slots[kSampleShortName].mController;
    const std::string name = ShortNameOf(inPath, controller.GetDataValue().mSize);
    controller.SetDataValue(name.data(), name.size(), true);
}

void SampleLoader::InitAfterBuild()
{
    if (mSamplesManager == nullptr)
        return;
    Button::InitAfterBuild();
    const ISamplesManager::AudioSample sample = mSamplesManager->GetAudioSample(RoleId(kSampleObject));
    if (ManagerText(sample).empty())
        return;
    std::string path;
    SetLoadResult(mSamplesManager->ResolveSamplePath(sample, path), path);
}

bool SampleLoader::RegisterSignalImpl(const std::string& inName)
{
    if (inName == "SampleNameLoaded")
        RegisterSignal(inName, e_void_string, &mSampleNameLoaded);
    else if (inName == "SampleNameLoadedNoExt")
        RegisterSignal(inName, e_void_string, &mSampleNameLoadedNoExt);
    else
        return ISampleLoader::RegisterSignalImpl(inName);
    return true;
}

bool SampleLoader::RegisterSlotImpl(const std::string& inName)
{
    using Text = std::function<void(const std::string&)>;
    const auto clearAny = [this](const std::string& inPath, bool inFolder)
    {
        if (mSamplesManager == nullptr)
            return;
        for (const uint32_t id : mSamplesManager->GetSampleParameters())
            ClearIfMatch(inPath, inFolder, id);
    };
    if (inName == "ClearIfMatchCurrent")
        RegisterSlot(inName, e_void_string,
                     Text([this](const std::string& inPath) { ClearIfMatch(inPath, false, RoleId(kSampleObject)); }));
    else if (inName == "ClearIfMatchCurrentFolder")
        RegisterSlot(inName, e_void_string,
                     Text([this](const std::string& inPath) { ClearIfMatch(inPath, true, RoleId(kSampleObject)); }));
    else if (inName == "ClearIfMatchAny")
        RegisterSlot(inName, e_void_string, Text([clearAny](const std::string& inPath) { clearAny(inPath, false); }));
    else if (inName == "ClearIfMatchAnyFolder")
        RegisterSlot(inName, e_void_string, Text([clearAny](const std::string& inPath) { clearAny(inPath, true); }));
    else
        return ISampleLoader::RegisterSlotImpl(inName);
    return true;
}

} // namespace Velmora::JuceVelmoraLib
