#include "jucevelmoralib/src/widgets/actions/LocalPresetManager.h"

#include "jucevelmoralib/src/core/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelmoralib/src/core/Preset/IPresetManager.h"
#include "jucevelmoralib/src/core/Utils/XMLUtils.h"
#include "jucevelmoralib/src/declarative/AttributeTable.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/widgets/actions/ActionSupport.h"
#include "jucevelmoralib/src/widgets/actions/PresetValueText.h"

#include "Params/ISamplesManager.h"
#include "Params/Undo/IUndoSystem.h"

#include "basictools/CException.h"
#include "basictools/CLog.h"
#include "basictools/Resources.h"
#include "basictools/SafeInput.h"
#include "basictools/mapping/MappingDisplay.h"
#include "basictools/stlutils/utils.h"
#include "basictools/xml_tools.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

#undef VELMORA_FILE
#define VELMORA_FILE "jucevelmoralib/src/actions/LocalPresetManager.cpp"

namespace Velmora::JuceVelmoraLib {

namespace {

using namespace DeclarativeUI;
using XmlNode = rapidxml::xml_node<>;
namespace fs = std::filesystem;

constexpr std::string_view kCategory = "Local Preset Manager";
constexpr std::array<std::string_view, 11> kStatusTexts = {
    "No error.",
    "Could not load/save parameters.",
    "File not found.",
    "Could not open file.",
    "Corrupted file.",
    "Could not read file.",
    "Preset already existing. Please choose another name.",
    "Could not create file.",
    "Invalid file name.",
    "Could not write in file.",
    "Removing factory presets is not allowed.",
};

#define LPM_LOG(...) VLOG_AT(kCategory, CLog::kError, __VA_ARGS__)

bool IsRegularFile(const fs::path& inPath)
{
    std::error_code error;
    return fs::is_regular_file(inPath, error);
}

bool IsDirectory(const fs::path& inPath)
{
    std::error_code error;
    return fs::is_directory(inPath, error);
}

// The stems of the regular files "<stem>.<extension>" directly in the folder, sorted byte-wise.
std::vector<std::string> ListPresetFiles(const fs::path& inFolder, const std::string& inExtension,
                                         const std::string& inPrefix)
{
    std::vector<std::string> stems;
    std::error_code error;
    const std::string suffix = "." + inExtension;
    for (fs::directory_iterator it(inFolder, error), end; !error && it != end; it.increment(error))
    {
        if (!IsRegularFile(it->path()))
            continue;
        const std::string name = it->path().filename().string();
        if (name.size() > suffix.size() && name.ends_with(suffix))
            stems.push_back(inPrefix + name.substr(0, name.size() - suffix.size()));
    }
    std::sort(stems.begin(), stems.end());
    return stems;
}

std::vector<std::string> ListFolder(const fs::path& inFolder, const std::string& inExtension, bool inSubfolders,
                                    bool inDefaultFirst)
{
    std::vector<std::string> list;
    if (!IsDirectory(inFolder))
        return list;
    list = ListPresetFiles(inFolder, inExtension, {});
    if (inDefaultFirst)
        if (const auto found = std::find(list.begin(), list.end(), "Default"); found != list.end())
            std::rotate(list.begin(), found, found + 1);
    if (!inSubfolders)
        return list;
    std::vector<std::string> nested;
    std::error_code error;
    for (fs::directory_iterator it(inFolder, error), end; !error && it != end; it.increment(error))
        if (IsDirectory(it->path()))
        {
            auto stems = ListPresetFiles(it->path(), inExtension, it->path().filename().string() + "/");
            nested.insert(nested.end(), stems.begin(), stems.end());
        }
    std::sort(nested.begin(), nested.end());
    list.insert(list.end(), nested.begin(), nested.end());
    return list;
}

using Options = LocalPresetManager::Options;

// The switches, read from the node or its predefined style.
const AttributeTable<Options>& SwitchesTable()
{
    static const AttributeTable<Options> table{
        {"show-subfolders", &Options::mShowSubfolders, AttributeParse::Flag, false},
        {"save-only-shown-targets", &Options::mSaveOnlyShownTargets, AttributeParse::Flag, false},
        {"save-all-targets", &Options::mSaveAllTargets, AttributeParse::Flag, false},
        {"reverse-undo", &Options::mReverseUndo, AttributeParse::Flag, false},
        {"verbose-save", &Options::mVerboseSave, AttributeParse::Flag, false},
    };
    return table;
}

// Appends the view (and with inRecursive its descendant views, depth first) as items.
void CollectControlledViews(juce::Component& ioComponent, bool inRecursive,
                            std::vector<LocalPresetManager::ControlledItem>& ioItems, std::vector<uint32_t>& ioIds)
{
    if (auto* view = dynamic_cast<IViewControlled*>(&ioComponent))
    {
        ioItems.push_back({view, IViewControlled::kNoParamId});
        for (const auto& slot : view->GetParamSlots())
            ioIds.push_back(slot.mParamId);
    }
    if (inRecursive)
        for (auto* child : ioComponent.getChildren())
            CollectControlledViews(*child, true, ioItems, ioIds);
}

// The item as listed: the value text would add the parameter's unit.
std::string CurrentItem(const IParameterController& inController)
{
    const auto items = inController.GetItems();
    const int32_t index = inController.GetIndex();
    return index >= 0 && static_cast<size_t>(index) < items.size() ? items[static_cast<size_t>(index)] : std::string();
}

// Closes the undo transaction a load opened, on every path out of it.
class TransactionScope
{
public:
    explicit TransactionScope(IUndoSystem* inUndo) : mUndo(inUndo) {}
    ~TransactionScope()
    {
        if (mUndo != nullptr)
            mUndo->EndTransaction(false);
    }
    TransactionScope(const TransactionScope&) = delete;
    TransactionScope& operator=(const TransactionScope&) = delete;

private:
    IUndoSystem* mUndo;
};

} // namespace

LocalPresetManager::GuiHandler::~GuiHandler()
{
    if (mLocalPresetManager != nullptr)
        mLocalPresetManager->RemoveGuiHandler(*this);
}

std::string_view LocalPresetManager::StatusText(int32_t inStatus)
{
    if (inStatus < 0 || inStatus >= static_cast<int32_t>(kStatusTexts.size()))
        return {};
    return kStatusTexts[static_cast<size_t>(inStatus)];
}

std::unique_ptr<LocalPresetManager> LocalPresetManager::Create(const XmlNode& inNode, const std::string& inTitle,
                                                               IPresetManager& ioPresetManager, SShared& ioShared)
{
    std::vector<std::vector<ControlledItem>> blocks;
    std::vector<uint32_t> ids;
    std::vector<uint32_t> nameParams;
    UIBuilderUtils::ForEachNode(
        inNode, ioShared, "controlled-block",
        [&](const XmlNode& inBlock)
        {
            blocks.emplace_back();
            const std::string nameParam = AttributeReader(&inBlock, ioShared, false).Text("preset-name-param");
            bool internal = false;
            if (!nameParam.empty())
            {
                const uint32_t id = ioShared.ResolveParamId(inTitle, nameParam, internal);
                ids.push_back(id);
                nameParams.push_back(id);
            }
            else
                nameParams.push_back(kNoParamId);
            UIBuilderUtils::ForEachNode(
                inBlock, ioShared, "controlled",
                [&](const XmlNode& inControlled)
                {
                    const AttributeReader controlled(&inControlled, ioShared, false);
                    const std::string name = controlled.Text("name");
                    const std::string param = controlled.Text("param");
                    if (!name.empty() && !param.empty())
                        VELMORA_THROW_FILE(inTitle + ": controlled can't have both 'name' and 'param' attribute.");
                    if (name.empty() && param.empty())
                        VELMORA_THROW_FILE(inTitle + ": controlled requires either 'name' or 'param' attribute.");
                    if (!param.empty())
                    {
                        bool isInternal = false;
                        const uint32_t id = ioShared.ResolveParamId(inTitle, param, isInternal);
                        ids.push_back(id);
                        blocks.back().push_back({nullptr, id});
                        return;
                    }
                    if (const auto found = ioShared.GetComponents().find(name);
                        found != ioShared.GetComponents().end() && found->second != nullptr)
                    {
                        CollectControlledViews(*found->second, controlled.Flag("recursive", false), blocks.back(), ids);
                        return;
                    }
                    if (const auto action = ioShared.GetActions().find(name); action != ioShared.GetActions().end())
                        if (auto* view = dynamic_cast<IViewControlled*>(action->second))
                        {
                            blocks.back().push_back({view, kNoParamId});
                            for (const auto& slot : view->GetParamSlots())
                                ids.push_back(slot.mParamId);
                        }
                });
        });

    Options options;
    // The folder, the extension and the switches may come from the node's predefined style.
    const AttributeReader reader(inNode, ioShared);
    const AttributeReader own(&inNode, ioShared, false);
    const auto required = [&](std::string_view inAttribute)
    {
        XMLUtils::RequireAttribute(inAttribute, &inNode, reader.GetStyle(), {}, VELMORA_LOCATION, __LINE__);
        return reader.Text(inAttribute);
    };
    options.mExtension = required("extension");
    const bool pathShared = reader.StrictFlag("path_shared", false);
    const std::string path = required("path");
    if (path.empty())
        VELMORA_THROW_FILE("Local Preset Manager : The preset path is empty.");
    SwitchesTable().Read(reader, options);
    options.mHistoryDescription = own.Text("history-description");
    if (own.Has("prioritary-param"))
        // A decimal integer as atoi reads it: a text that is no number gives 0.
        options.mPrioritaryParam = own.AtoNumber<int32_t>("prioritary-param", 0);
    if (pathShared)
        options.mFolder = JoinPath(JoinPath(Resources::GetInstance().GetSharedFolder(),
                                            ioPresetManager.GetSlotInstrumentName(ioShared.GetSlotIndex())),
                                   path);
    else
        options.mFolder = JoinPath(JoinPath(RemoveTrailingSeparators(ioShared.mResourcesFolder), "resources"), path);
    if (const auto* samples = static_cast<const WrapperLib::ISamplesManager*>(ioShared.mSamplesManager))
        options.mSamplesFolder = samples->GetFactorySamplesFolder();

    std::vector<GuiHandler*> handlers;
    for (const auto* attribute = inNode.first_attribute("handler"); attribute != nullptr;
         attribute = attribute->next_attribute("handler"))
        for (const auto& piece : SplitString(ioShared.BasicShared::SubstituteConstants(xml_tools::ValueOf(*attribute)),
                                             ",", SplitMode::AnyCharacter))
        {
            auto* handler = dynamic_cast<GuiHandler*>(&GetRequiredComponent(ioShared, piece, kCategory, {}));
            if (handler == nullptr)
                VELMORA_THROW_FILE("[Local Preset Manager] Mandatory component " + piece +
                                   " has wrong type. Must be a GuiHandler.");
            handlers.push_back(handler);
        }

    auto manager = std::make_unique<LocalPresetManager>(inTitle, ioShared.GetParameterControllerGenerator(), ids,
                                                        std::move(blocks), std::move(nameParams), &ioPresetManager,
                                                        std::move(options));
    for (auto* handler : handlers)
        manager->AddGuiHandler(*handler);
    return manager;
}

LocalPresetManager::LocalPresetManager(const std::string& inTitle, IParameterControllerGenerator* inGenerator,
                                       const std::vector<uint32_t>& inParamIds,
                                       std::vector<std::vector<ControlledItem>> inBlocks,
                                       std::vector<uint32_t> inPresetNameParams, IPresetManager* ioPresetManager,
                                       Options inOptions)
    : IViewControlled(inGenerator, inParamIds, nullptr),
      ISmartComponentListener(inTitle),
      mPresetManager(ioPresetManager),
      mBlocks(std::move(inBlocks)),
      mPresetNameParams(std::move(inPresetNameParams)),
      mBlockPresetNames(mBlocks.size()),
      mOptions(std::move(inOptions))
{
    mPresetNameParams.resize(mBlocks.size(), kNoParamId);
    RegisterSignal<void(int)>("LocalPresetLoading", e_void_int, &mLoadingSignal);
    RegisterSlot<void()>("LoadPrevious", e_void_void,
                         [this]
                         {
                             const int32_t count = PresetCount();
                             LoadPreset((mCurrentPresetIdx == 0 ? count : mCurrentPresetIdx) - 1, mCurrentBlock);
                         });
    RegisterSlot<void()>("LoadNext", e_void_void,
                         [this]
                         {
                             // Nothing to step to: no modulo of zero.
                             if (const int32_t count = PresetCount(); count > 0)
                                 LoadPreset((mCurrentPresetIdx + 1) % count, mCurrentBlock);
                         });
    RegisterSlot<void(int)>("LoadIdx", e_void_int,
                            [this](int inIndex)
                            {
                                if (inIndex >= 0 && inIndex < PresetCount())
                                    LoadPreset(inIndex, mCurrentBlock);
                            });
    std::error_code error;
    fs::create_directories(mOptions.mFolder, error);
    fs::create_directory(fs::path(mOptions.mFolder) / "Factory", error);
    fs::create_directory(fs::path(mOptions.mFolder) / "User", error);
    RefreshPresetLists();
}

LocalPresetManager::~LocalPresetManager()
{
    for (auto* handler : mGuiHandlers)
        handler->mLocalPresetManager = nullptr;
}

void LocalPresetManager::AddGuiHandler(GuiHandler& ioHandler)
{
    if (ioHandler.mLocalPresetManager != nullptr && ioHandler.mLocalPresetManager != this)
        ioHandler.mLocalPresetManager->RemoveGuiHandler(ioHandler);
    ioHandler.mLocalPresetManager = this;
    if (std::find(mGuiHandlers.begin(), mGuiHandlers.end(), &ioHandler) == mGuiHandlers.end())
        mGuiHandlers.push_back(&ioHandler);
}

void LocalPresetManager::RemoveGuiHandler(GuiHandler& ioHandler)
{
    std::erase(mGuiHandlers, &ioHandler);
    if (ioHandler.mLocalPresetManager == this)
        ioHandler.mLocalPresetManager = nullptr;
}

IUndoSystem* LocalPresetManager::UndoSystem() const
{
    return ActionSupport::UndoOf(mPresetManager);
}

void LocalPresetManager::RefreshPresetLists()
{
    const fs::path folder(mOptions.mFolder);
    mFactoryPresets = ListFolder(folder / "Factory", mOptions.mExtension, mOptions.mShowSubfolders, true);
    mUserPresets = ListFolder(folder / "User", mOptions.mExtension, mOptions.mShowSubfolders, false);
}

const std::string* LocalPresetManager::EntryOf(int32_t inPresetIdx)
{
    if (inPresetIdx < 0 || inPresetIdx >= PresetCount())
    {
        LPM_LOG(" Preset idx out of bounds.");
        mLastStatus = kFileNotFound;
        return nullptr;
    }
    const auto index = static_cast<size_t>(inPresetIdx);
    return index < mFactoryPresets.size() ? &mFactoryPresets[index] : &mUserPresets[index - mFactoryPresets.size()];
}

std::string LocalPresetManager::GetPresetNameFromIdx(int32_t inPresetIdx)
{
    const std::string* found = EntryOf(inPresetIdx);
    if (found == nullptr)
        return {};
    const std::string& entry = *found;
    if (mOptions.mShowSubfolders)
        if (const auto slash = entry.find('/'); slash != std::string::npos)
            return entry.substr(slash + 1);
    return entry;
}

std::string LocalPresetManager::GetPresetPathFromIdx(int32_t inPresetIdx)
{
    const std::string* entry = EntryOf(inPresetIdx);
    if (entry == nullptr)
        return {};
    const bool factory = static_cast<size_t>(inPresetIdx) < mFactoryPresets.size();
    const fs::path path =
        fs::path(mOptions.mFolder) / (factory ? "Factory" : "User") / (*entry + "." + mOptions.mExtension);
    if (!IsRegularFile(path))
    {
        mLastStatus = kCorrupted;
        return {};
    }
    return path.string();
}

std::string LocalPresetManager::GetBlockPresetName(size_t inBlock) const
{
    return inBlock < mBlockPresetNames.size() ? mBlockPresetNames[inBlock] : std::string();
}

void LocalPresetManager::SetBlockPresetName(size_t inBlock, const std::string& inName)
{
    if (inBlock >= mBlockPresetNames.size())
        return;
    mBlockPresetNames[inBlock] = inName;
    const uint32_t id = mPresetNameParams[inBlock];
    if (id == kNoParamId || GetParamIdxFromId(id) < 0)
        return;
    const size_t size = GetParamController(id).GetDataSize();
    std::vector<char> bytes(size, '\0');
    std::copy_n(inName.begin(), std::min(size, inName.size()), bytes.begin());
    SetDataOf(id, bytes.data(), bytes.size(), 0);
}

void LocalPresetManager::OnParamChanged(uint32_t inParamId)
{
    if (inParamId == kNoParamId || mGuiHandlers.empty())
        return;
    for (size_t block = 0; block < mPresetNameParams.size(); ++block)
        if (mPresetNameParams[block] == inParamId)
        {
            const auto data = GetParamController(inParamId).GetDataValue();
            mBlockPresetNames[block] = PresetValueText::TextOfData(data.mData, data.mSize);
            const auto handlers = mGuiHandlers;
            for (auto* handler : handlers)
                handler->PresetNameChanged(block, mBlockPresetNames[block]);
        }
}

bool LocalPresetManager::MayBeStored(uint32_t inParamId)
{
    if (GetParamIdxFromId(inParamId) < 0)
        return false;
    const auto& controller = GetParamController(inParamId);
    return controller.IsCompareCandidate() || controller.IsAudioSamplePath();
}

void LocalPresetManager::AppendTargetParamIds(const ControlledItem& inItem)
{
    if (inItem.mView == nullptr)
    {
        mTargets.push_back({inItem.mParamId, true});
        return;
    }
    bool written = true;
    if (mOptions.mSaveOnlyShownTargets)
        if (auto* component = inItem.mView->GetComponent())
            written = component->isShowing();
    const auto& slots = inItem.mView->GetParamSlots();
    for (size_t i = 0; i < slots.size(); ++i)
    {
        const TargetEntry entry{slots[i].mParamId, written};
        if (static_cast<int32_t>(i) == mOptions.mPrioritaryParam)
            mTargets.insert(mTargets.begin(), entry);
        else
            mTargets.push_back(entry);
    }
}

bool LocalPresetManager::InitParamIdsFromTarget(size_t inBlock)
{
    if (inBlock >= mBlocks.size())
    {
        LPM_LOG(" Trying to set param ids from an out of bounds target");
        mLastStatus = kBlockOutOfRange;
        return false;
    }
    mTargets.clear();
    if (mOptions.mSaveAllTargets)
    {
        for (const auto& block : mBlocks)
            for (const auto& item : block)
                AppendTargetParamIds(item);
    }
    else
        for (const auto& item : mBlocks[inBlock])
            AppendTargetParamIds(item);
    std::erase_if(mTargets, [this](const TargetEntry& inEntry)
                  { return inEntry.mParamId == kNoParamId || !MayBeStored(inEntry.mParamId); });
    return true;
}

rapidxml::xml_node<>* LocalPresetManager::OpenPreset(const std::string& inPath, rapidxml::xml_document<>& ioDocument,
                                                     std::string& ioBuffer)
{
    if (inPath.empty())
    {
        LPM_LOG(" OpenPreset : specified path is empty.");
        return nullptr;
    }
    XmlNode* root = nullptr;
    try
    {
        if (xml_tools::ParseFile(inPath, ioDocument, ioBuffer))
            root = ioDocument.first_node("rootnode");
    }
    catch (const std::exception&)
    {
        root = nullptr;
    }
    if (root == nullptr)
    {
        LPM_LOG(" Error on opening XML file (", inPath, ")");
        mLastStatus = kCannotOpen;
    }
    return root;
}

bool LocalPresetManager::IsPresetValid(const XmlNode& inRoot)
{
    const auto fail = [this](std::string_view inText)
    {
        LPM_LOG(inText);
        mLastStatus = kCorrupted;
        return false;
    };
    const auto* size = inRoot.first_node("size");
    if (size == nullptr)
        return fail(" Invalid preset : no size node found.");
    const auto* count = size->first_attribute("nb-params");
    if (count == nullptr)
        return fail(" Invalid preset : invalid size node format.");
    int64_t params = 0;
    for (const auto* param = inRoot.first_node("param"); param != nullptr; param = param->next_sibling("param"))
        ++params;
    // The count as atoi reads it: the number the text starts with, 0 for one that is no number.
    if (params != xml_tools::AttributeAto<int32_t>(*count))
        return fail(" Invalid preset : inconsistent nb of param between size node and param nodes.");
    return true;
}

bool LocalPresetManager::IsFactory(const XmlNode& inRoot) const
{
    const auto* protection = inRoot.first_node("protection");
    const auto* flag = protection != nullptr ? protection->first_attribute("flag") : nullptr;
    if (flag == nullptr)
        return false;
    const std::string_view value = xml_tools::ValueOf(*flag);
    if (value == "Factory")
        return true;
    if (value != "User")
        LPM_LOG(" Unkonwn protection flag. Set to User by default");
    return false;
}

bool LocalPresetManager::DeletePreset(int32_t inPresetIdx)
{
    mLastStatus = kNoError;
    const std::string path = GetPresetPathFromIdx(inPresetIdx);
    rapidxml::xml_document<> document;
    std::string buffer;
    const auto* root = OpenPreset(path, document, buffer);
    if (root == nullptr)
        return false;
    // The protection flag decides, not the folder the file lies in.
    if (IsFactory(*root))
    {
        mLastStatus = kFactoryProtected;
        return false;
    }
    std::error_code error;
    const bool removed = fs::remove(path, error);
    RefreshPresetLists();
    return removed && !error;
}

bool LocalPresetManager::ApplyValue(uint32_t inParamId, std::string_view inText, size_t inPosition)
{
    auto& controller = GetParamController(inParamId);
    if (controller.IsAudioSamplePath())
    {
        const auto path = PresetValueText::RestoreSamplesFolder(inText, mOptions.mSamplesFolder);
        if (!path)
        {
            LPM_LOG(" Error while reading preset (path too long for param index ", inPosition, ")");
            return false;
        }
        std::vector<char> bytes(std::max(controller.GetDataSize(), path->size() + 1), '\0');
        std::copy(path->begin(), path->end(), bytes.begin());
        SetDataOf(inParamId, bytes.data(), std::min(bytes.size(), PresetValueText::kMaxPathBytes), 1);
        return true;
    }
    if (controller.IsDataParam())
    {
        auto bytes = PresetValueText::DecodeBase64(inText);
        if (!bytes)
        {
            LPM_LOG(" Error while reading preset (bad data for param index ", inPosition, " - name ",
                    controller.GetName(), ")");
            return false;
        }
        bytes->resize(controller.GetDataValue().mSize);
        SetDataOf(inParamId, bytes->data(), bytes->size(), 1);
        return true;
    }
    const auto value = PresetValueText::ParseFloat(inText);
    if (!value || !std::isfinite(*value))
    {
        LPM_LOG(" Error while reading preset (bad value for param index ", inPosition, ")");
        return false;
    }
    // Files hold normalised values; anything else is held to the range.
    SetValueOf(inParamId, std::clamp(*value, 0.0f, 1.0f), true);
    return true;
}

bool LocalPresetManager::LoadPreset(int32_t inPresetIdx, size_t inBlock)
{
    if (mLoading)
        return false;
    if (mPresetManager != nullptr)
        mPresetManager->SetLocalPresetLoading(true);
    mLoading = true;
    mLoadingSignal(1);
    mLastStatus = kNoError;
    struct EndOfLoad
    {
        LocalPresetManager& mManager;
        ~EndOfLoad()
        {
            mManager.mTargets.clear();
            mManager.mLoadingSignal(0);
            mManager.mLoading = false;
            if (mManager.mPresetManager != nullptr)
                mManager.mPresetManager->SetLocalPresetLoading(false);
        }
    } end{*this};

    if (!InitParamIdsFromTarget(inBlock))
        return false;
    rapidxml::xml_document<> document;
    std::string buffer;
    const auto* root = OpenPreset(GetPresetPathFromIdx(inPresetIdx), document, buffer);
    if (root == nullptr || !IsPresetValid(*root))
        return false;

    struct Record
    {
        int64_t mIndex;
        std::string_view mValue;
    };
    std::vector<Record> records;
    int64_t position = 0;
    for (const auto* param = root->first_node("param"); param != nullptr;
         param = param->next_sibling("param"), ++position)
    {
        const auto* value = param->first_attribute("value");
        if (value == nullptr)
            return false;
        const auto* id = param->first_attribute("id");
        const int64_t index =
            id == nullptr ? position : PresetValueText::ParseInteger(xml_tools::ValueOf(*id)).value_or(-1);
        records.push_back({index, xml_tools::ValueOf(*value)});
    }

    const std::string name = GetPresetNameFromIdx(inPresetIdx);
    IUndoSystem* undo = UndoSystem();
    if (undo != nullptr)
        undo->BeginTransaction(
            (mOptions.mHistoryDescription.empty() ? std::string("Load") : mOptions.mHistoryDescription) + " " + name,
            mOptions.mReverseUndo ? 1 : 0);
    {
        TransactionScope transaction(undo);
        for (size_t i = 0; i < records.size(); ++i)
        {
            const auto& record = records[i];
            if (record.mIndex < 0 || record.mIndex >= static_cast<int64_t>(mTargets.size()))
                continue;
            // A value that cannot be read whole (bad Base64, a sample path too long to hold) is not
            // applied in part: half-decoded bytes or a cut path would name something else. The load
            // goes on and its status tells of the damage.
            if (!ApplyValue(mTargets[static_cast<size_t>(record.mIndex)].mParamId, record.mValue, i))
                mLastStatus = kCorrupted;
        }
        for (size_t i = std::min(records.size(), mTargets.size()); i < mTargets.size(); ++i)
        {
            const uint32_t id = mTargets[i].mParamId;
            auto& controller = GetParamController(id);
            if (!controller.IsDataParam())
                SetValueOf(id, controller.GetDefaultValue(), true);
        }
        SetBlockPresetName(inBlock, name);
        mCurrentBlock = inBlock;
        mCurrentPresetIdx = inPresetIdx;
    }
    return true;
}

bool LocalPresetManager::SavePreset(const std::string& inName, size_t inBlock, bool inRefuseExisting)
{
    mLastStatus = kNoError;
    // Names are taken as given, but one must stay a file of the User folder: no separator, no "..".
    if (inName.empty() || !IsSinglePathComponent(inName))
    {
        mLastStatus = kInvalidName;
        return false;
    }
    if (!InitParamIdsFromTarget(inBlock))
    {
        mLastStatus = kCannotCreate;
        return false;
    }
    const fs::path userFolder = fs::path(mOptions.mFolder) / "User";
    std::error_code error;
    fs::create_directories(userFolder, error);
    const std::string path = (userFolder / (inName + "." + mOptions.mExtension)).string();
    if (inRefuseExisting && fs::exists(path, error))
    {
        mLastStatus = kAlreadyExisting;
        return false;
    }
    try
    {
        rapidxml::xml_document<> document;
        auto* root = xml_tools::CreateDocument(&document);
        if (root == nullptr)
        {
            LPM_LOG(" Error on creating XML document.");
            mLastStatus = kCannotCreate;
            return false;
        }
        const auto addChild = [&](XmlNode& ioParent, const char* inTag) -> XmlNode&
        {
            auto* node = document.allocate_node(rapidxml::node_element, inTag);
            ioParent.append_node(node);
            return *node;
        };
        xml_tools::AddAttribute(document, addChild(*root, "protection"), "flag", "User");
        const auto written = std::count_if(mTargets.begin(), mTargets.end(),
                                           [](const TargetEntry& inEntry) { return inEntry.mWritten; });
        xml_tools::AddAttribute(document, addChild(*root, "size"), "nb-params", std::to_string(written));
        for (size_t i = 0; i < mTargets.size(); ++i)
        {
            if (!mTargets[i].mWritten)
                continue;
            const uint32_t id = mTargets[i].mParamId;
            auto& controller = GetParamController(id);
            auto& param = addChild(*root, "param");
            std::string value;
            const auto data = controller.GetDataValue();
            if (controller.IsAudioSamplePath())
                value = PresetValueText::StripSamplesFolder(PresetValueText::TextOfData(data.mData, data.mSize),
                                                            mOptions.mSamplesFolder);
            else if (controller.IsDataParam())
                value = PresetValueText::EncodeBase64(data.mData, data.mSize);
            else
                value = PresetValueText::FormatFloat(controller.GetValue());
            if (mOptions.mVerboseSave)
            {
                xml_tools::AddAttribute(document, param, "param-name", controller.GetName());
                if (!controller.IsDataParam())
                    xml_tools::AddAttribute(document, param, "mapped-value",
                                            controller.IsDiscrete()
                                                ? CurrentItem(controller)
                                                : PresetValueText::FormatFloat(MappingTools::ToMapped(
                                                      controller.GetPotardMapping(), controller.GetValue())));
            }
            xml_tools::AddAttribute(document, param, "id", std::to_string(i));
            xml_tools::AddAttribute(document, param, "value", value);
        }
        if (!xml_tools::SaveDocument(path, &document))
        {
            LPM_LOG(" Failed to save preset ", path);
            mLastStatus = kCannotCreate;
            return false;
        }
    }
    catch (const std::exception& inError)
    {
        LPM_LOG("[XML] Error on write preset file ", path, " : ", inError.what());
        mLastStatus = kCannotWrite;
        return false;
    }
    mTargets.clear();
    RefreshPresetLists();
    SetBlockPresetName(inBlock, inName);
    return true;
}

} // namespace Velmora::JuceVelmoraLib
