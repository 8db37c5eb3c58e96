#include "jucevelmoralib/src/widgets/actions/MiniPresetManager.h"

#include "jucevelmoralib/src/core/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelmoralib/src/core/Utils/XMLUtils.h"
#include "jucevelmoralib/src/declarative/AttributeTable.h"
#include "jucevelmoralib/src/declarative/ParametersAttributes.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/widgets/actions/PresetValueText.h"
#include "jucevelmoralib/src/widgets/dialogs/MessagePopup.h"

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
#include <filesystem>
#include <system_error>

#undef VELMORA_FILE
#define VELMORA_FILE "jucevelmoralib/src/actions/MiniPresetManager.cpp"

namespace Velmora::JuceVelmoraLib {

using namespace DeclarativeUI;
using XmlNode = rapidxml::xml_node<>;
namespace fs = std::filesystem;

namespace {

constexpr std::string_view kCategory = "MiniPresetManager";

uint32_t ResolveOptional(SShared& ioShared, const AttributeReader& inReader, std::string_view inName,
                         const std::string& inTitle)
{
    const std::string name = inReader.Text(inName);
    if (name.empty())
        return IViewControlled::kNoParamId;
    bool internal = false;
    return DeclarativeUI::ResolveParamId(inTitle, ioShared, name, internal);
}

struct Reader
{
    SShared& mShared;
    const std::string& mTitle;
    std::vector<MiniPresetManager::MiniPresetParam>& mParams;
    std::vector<MiniPresetManager::SaveCondition> mConditions;

    void Walk(const XmlNode& inParent)
    {
        UIBuilderUtils::ForEachNode(inParent, mShared, {},
                                    [this](const XmlNode& inChild)
                                    {
                                        const std::string_view tag = xml_tools::NameOf(inChild);
                                        if (tag == "condition")
                                            ReadCondition(inChild);
                                        else if (tag == "param")
                                            ReadParam(inChild);
                                    });
    }

    void ReadCondition(const XmlNode& inNode)
    {
        const AttributeReader reader(&inNode, mShared, false);
        XMLUtils::RequireAttribute("param", &inNode, nullptr, {}, VELMORA_LOCATION, __LINE__);
        const std::string param = reader.Text("param");
        bool internal = false;
        MiniPresetManager::SaveCondition condition{DeclarativeUI::ResolveParamId(mTitle, mShared, param, internal), {}};
        const bool numberedFirst = !reader.Has("value");
        for (int n = 1;; ++n)
        {
            const std::string name = n == 1 && !numberedFirst ? "value" : "value" + std::to_string(n);
            const std::string value = reader.Text(name);
            if (value.empty())
                break;
            condition.values.push_back(value);
        }
        if (condition.values.empty())
            VELMORA_THROW_FILE("[MiniPresetManager] Condition values are undefined. Make sure to define them as "
                               "value=\"MyFirstValue\" (or value1=\"MyFirstValue\") value2=\"MySecondValue\" etc.");
        auto* generator = mShared.GetParameterControllerGenerator();
        const auto controller =
            generator != nullptr ? generator->CreateParameterController(condition.paramId, 0, nullptr) : nullptr;
        if (controller == nullptr || !controller->IsDiscrete())
            VELMORA_THROW_FILE("[MiniPresetManager] Condition parameter must be discrete: " +
                               (controller != nullptr ? controller->GetName() : param) + " [" + mTitle + "]");
        const auto items = controller->GetItems();
        for (const auto& value : condition.values)
            if (std::find(items.begin(), items.end(), value) == items.end())
                VELMORA_THROW_FILE("[MiniPresetManager] Condition value " + value + " not valid for parameter " +
                                   controller->GetName() + " [" + mTitle + "]");
        mConditions.push_back(std::move(condition));
        Walk(inNode);
        mConditions.pop_back();
    }

    void ReadParam(const XmlNode& inNode)
    {
        const AttributeReader reader(&inNode, mShared, false);
        XMLUtils::RequireAttribute("key", &inNode, nullptr, {}, VELMORA_LOCATION, __LINE__);
        // Substituted, so a loop can declare one key per value.
        const std::string key = reader.Text("key");
        if (std::any_of(mParams.begin(), mParams.end(), [&](const auto& inParam) { return inParam.key == key; }))
            VELMORA_THROW_FILE("[MiniPresetManager] Key: " + key + " already found. [" + mTitle + "]");
        XMLUtils::RequireAttribute("name", &inNode, nullptr, {}, VELMORA_LOCATION, __LINE__);
        const std::string name = reader.Text("name");
        bool internal = false;
        mParams.push_back({key, DeclarativeUI::ResolveParamId(mTitle, mShared, name, internal), mConditions});
    }
};

using Settings = MiniPresetManager::Settings;

const AttributeTable<Settings>& SettingsTable()
{
    static const AttributeTable<Settings> table{
        {"dont-reload", &Settings::mDontReload, AttributeParse::Flag, false},
        {"undo-redo-transaction", &Settings::mUndoRedoTransaction, AttributeParse::Flag, false},
        {"reversed-undo", &Settings::mReversedUndo, AttributeParse::Flag, true},
    };
    return table;
}

} // namespace

void MiniPresetManager::CreateImpl(const XmlNode& inNode, const std::string& inTitle, SShared& ioShared,
                                   std::vector<MiniPresetParam>& outParams)
{
    Reader reader{ioShared, inTitle, outParams, {}};
    reader.Walk(inNode);
}

std::unique_ptr<MiniPresetManager> MiniPresetManager::Create(const XmlNode& inNode, const std::string& inTitle,
                                                             IPresetManager& ioPresetManager, SShared& ioShared)
{
    const AttributeReader attributes(&inNode, ioShared, false);
    Settings settings;
    settings.mLoadParamId = ResolveOptional(ioShared, attributes, "load", inTitle);
    settings.mPresetLoadingParamId = ResolveOptional(ioShared, attributes, "preset-loading", inTitle);
    CreateImpl(inNode, inTitle, ioShared, settings.mParams);

    std::vector<uint32_t> ids;
    for (const uint32_t id : {settings.mLoadParamId, settings.mPresetLoadingParamId})
        if (id != kNoParamId)
            ids.push_back(id);
    for (const auto& param : settings.mParams)
    {
        ids.push_back(param.paramId);
        for (const auto& condition : param.conditions)
            ids.push_back(condition.paramId);
    }
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());

    settings.mResourcesFolder = ioShared.mResourcesFolder;
    if (const auto* samples = static_cast<const WrapperLib::ISamplesManager*>(ioShared.mSamplesManager))
        settings.mSamplesFolder = samples->GetFactorySamplesFolder();
    settings.mUserDataFolder = Resources::GetInstance().GetUserDataFolder();
    if (!ioShared.mProgramVersion.empty())
        settings.mVersionText = ioShared.mProgramVersion;
    SettingsTable().Read(attributes, settings);
    settings.mRootComponent = ioShared.GetRootView();
    const uint32_t load = settings.mLoadParamId;
    auto manager = std::make_unique<MiniPresetManager>(inTitle, ioShared.GetParameterControllerGenerator(), ids,
                                                       std::move(settings), &ioPresetManager);
    if (load != kNoParamId && !manager->GetParamController(load).IsDataParam())
        VELMORA_THROW_FILE("[MiniPresetManager] Load param should be a data representing a file path. [" + inTitle +
                           "]");
    return manager;
}

MiniPresetManager::MiniPresetManager(const std::string& inTitle, IParameterControllerGenerator* inGenerator,
                                     const std::vector<uint32_t>& inParamIds, Settings inSettings,
                                     IPresetManager* ioPresetManager)
    : IViewControlled(inGenerator, inParamIds, nullptr),
      ISmartComponentListener(inTitle),
      mSettings(std::move(inSettings)),
      mPresetManager(ioPresetManager)
{
    RegisterSlot<void(const std::string&)>("LoadPreset", e_void_string,
                                           [this](const std::string& inText) { Load(inText, LoadMode::Path); });
    RegisterSlot<void(const std::string&)>("LoadPresetFromSampleFolder", e_void_string,
                                           [this](const std::string& inText) { Load(inText, LoadMode::SampleFolder); });
    RegisterSlot<void(const std::string&)>("LoadPresetFromResourcesFolder", e_void_string,
                                           [this](const std::string& inText)
                                           { Load(inText, LoadMode::ResourcesFolder); });
    RegisterSlot<void(const std::string&)>("SavePreset", e_void_string,
                                           [this](const std::string& inText) { SaveInternal(inText); });
}

MiniPresetManager::~MiniPresetManager()
{
    *mAlive = false;
}

void MiniPresetManager::OnParamChanged(uint32_t inParamId)
{
    if (inParamId != mSettings.mLoadParamId || inParamId == kNoParamId)
        return;
    auto& controller = GetParamController(inParamId);
    const auto data = controller.GetDataValue();
    const std::string text = PresetValueText::TextOfData(data.mData, data.mSize);
    if (controller.IsControllerBusy())
        mLastPath = text;
    else
        Load(text, LoadMode::Path);
}

void MiniPresetManager::SetLoading(float inValue)
{
    if (mSettings.mPresetLoadingParamId != kNoParamId)
        SetValueOf(mSettings.mPresetLoadingParamId, inValue, true);
}

void MiniPresetManager::Load(const std::string& inName, LoadMode inMode)
{
    if (inName.empty())
        return;
    std::string path = inName;
    if (inMode == LoadMode::SampleFolder)
        path = mSettings.mSamplesFolder + inName;
    else if (inMode == LoadMode::ResourcesFolder)
        path = mSettings.mResourcesFolder + "/" + inName;
    const auto redo = [this, path, alive = mAlive]
    {
        if (!ActionSupport::IsAlive(alive))
            return false;
        return LoadInternal(path);
    };
    IUndoSystem* undo = mSettings.mUndoRedoTransaction ? ActionSupport::UndoOf(mPresetManager) : nullptr;
    if (undo != nullptr)
    {
        std::vector<std::pair<std::string, std::string>> captured;
        for (const auto& param : mSettings.mParams)
            if (AreConditionsMet(param.conditions))
                captured.emplace_back(param.key, GetValueAsText(param.paramId));
        if (mSettings.mReversedUndo)
            std::reverse(captured.begin(), captured.end());
        undo->AddLambdaChange(
            redo,
            [this, captured, alive = mAlive]
            {
                if (!ActionSupport::IsAlive(alive))
                    return false;
                SetLoading(1.0f);
                for (const auto& [key, value] : captured)
                    if (const Result result = ReadAndNotifyValue(key, value); result != Result::Ok)
                    {
                        ShowError(result, {});
                        break;
                    }
                SetLoading(0.0f);
                return true;
            },
            "Load " + fs::path(inName).stem().string());
        undo->SetRecording(false);
    }
    redo();
    if (undo != nullptr)
        undo->SetRecording(true);
}

MiniPresetManager::Result MiniPresetManager::ApplyRoot(const XmlNode& inRoot)
{
    for (const auto& param : mSettings.mParams)
    {
        if (!mSettings.mResetResettable)
            break;
        if (GetParamIdxFromId(param.paramId) < 0)
            continue;
        auto& controller = GetParamController(param.paramId);
        if (controller.IsResetable() == 0)
            continue;
        if (controller.IsDataParam())
            SetDataOf(param.paramId, nullptr, 0, 0);
        else
            SetValueOf(param.paramId, controller.GetDefaultValue(), true);
    }
    // The first failure is the one reported; later entries are still applied.
    // A file's elements are taken as written: loops and includes of GUI descriptions have no place
    // in a file from outside, and a loop there could run for ever.
    Result result = Result::Ok;
    for (const auto* param = inRoot.first_node("param"); param != nullptr; param = param->next_sibling("param"))
    {
        const auto* key = param->first_attribute("key");
        const auto* value = param->first_attribute("value");
        const Result entry =
            key == nullptr || value == nullptr
                ? Result::LoadCorrupted
                : ReadAndNotifyValue(std::string(xml_tools::ValueOf(*key)), std::string(xml_tools::ValueOf(*value)));
        if (result == Result::Ok)
            result = entry;
    }
    return result;
}

MiniPresetManager::Result MiniPresetManager::ApplyDocumentText(std::string inText)
{
    rapidxml::xml_document<> document;
    try
    {
        if (inText.empty())
            return Result::LoadOpenFailed;
        xml_tools::ParseInPlace(document, inText.data(), inText.size(), "<mini preset>");
        const auto* root = document.first_node("rootnode");
        if (root == nullptr)
            return Result::LoadOpenFailed;
        return ApplyRoot(*root);
    }
    catch (const std::exception&)
    {
        return Result::LoadOpenFailed;
    }
}

bool MiniPresetManager::LoadInternal(const std::string& inPath)
{
    SetLoading(1.0f);
    if (!(inPath == mLastPath && mSettings.mDontReload))
    {
        mLastPath = inPath;
        const Result result = ApplyDocumentText(ReadFileToString(inPath));
        if (result != Result::Ok)
            ShowError(result, inPath);
    }
    SetLoading(0.0f);
    return true;
}

MiniPresetManager::Result MiniPresetManager::ReadAndNotifyValue(const std::string& inKey, const std::string& inValue)
{
    const auto param = std::find_if(mSettings.mParams.begin(), mSettings.mParams.end(),
                                    [&](const MiniPresetParam& inParam) { return inParam.key == inKey; });
    if (param == mSettings.mParams.end() || GetParamIdxFromId(param->paramId) < 0)
        return Result::Ok;
    const uint32_t id = param->paramId;
    auto& controller = GetParamController(id);
    if (controller.IsDataParam() && controller.IsAudioSamplePath())
    {
        const auto path = PresetValueText::RestoreSamplesFolder(inValue, mSettings.mSamplesFolder);
        if (!path)
        {
            VLOG_AT(kCategory, CLog::kError, " path too long for key ", inKey);
            return Result::LoadCorrupted;
        }
        SetDataOf(id, path->data(), path->size(), 0);
        return Result::Ok;
    }
    if (controller.IsDataParam())
    {
        auto bytes = PresetValueText::DecodeBase64(inValue);
        if (!bytes)
        {
            VLOG_AT(kCategory, CLog::kError, " cannot decode data for key ", inKey);
            return Result::LoadCorrupted;
        }
        bytes->resize(controller.GetDataSize(), 0);
        SetDataOf(id, bytes->data(), bytes->size(), 0);
        return Result::Ok;
    }
    if (controller.IsDiscrete())
    {
        const auto items = controller.GetItems();
        const auto found = std::find(items.begin(), items.end(), inValue);
        const int32_t count = controller.GetItemCount();
        const float value = found == items.end() || count <= 1
                                ? 0.0f
                                : static_cast<float>(found - items.begin()) / static_cast<float>(count - 1);
        SetValueOf(id, value, true);
        return Result::Ok;
    }
    const auto plain = PresetValueText::ParseFloat(inValue);
    if (!plain)
    {
        VLOG_AT(kCategory, CLog::kError, " cannot decode float value for key ", inKey);
        return Result::LoadCorrupted;
    }
    SetValueOf(id, MappingTools::MappedToNormalized(controller.GetPotardMapping(), *plain), true);
    return Result::Ok;
}

std::string MiniPresetManager::GetValueAsText(uint32_t inParamId)
{
    if (GetParamIdxFromId(inParamId) < 0)
        return {};
    auto& controller = GetParamController(inParamId);
    if (controller.IsDataParam())
    {
        const auto data = controller.GetDataValue();
        if (controller.IsAudioSamplePath())
        {
            const std::string path = PresetValueText::TextOfData(data.mData, data.mSize);
            const auto& folder = mSettings.mSamplesFolder;
            return !folder.empty() && path.starts_with(folder) ? path.substr(folder.size()) : path;
        }
        return PresetValueText::EncodeBase64(data.mData, data.mSize);
    }
    if (controller.IsDiscrete())
    {
        const auto items = controller.GetItems();
        const int32_t index = controller.GetIndex();
        return index >= 0 && static_cast<size_t>(index) < items.size() ? items[static_cast<size_t>(index)]
                                                                       : std::string();
    }
    return PresetValueText::FormatFloat(MappingTools::ToMapped(controller.GetPotardMapping(), controller.GetValue()));
}

bool MiniPresetManager::AreConditionsMet(const std::vector<SaveCondition>& inConditions)
{
    for (const auto& condition : inConditions)
    {
        if (GetParamIdxFromId(condition.paramId) < 0)
            return false;
        auto& controller = GetParamController(condition.paramId);
        const auto items = controller.GetItems();
        const int32_t index = controller.GetIndex();
        if (index < 0 || static_cast<size_t>(index) >= items.size() ||
            std::find(condition.values.begin(), condition.values.end(), items[static_cast<size_t>(index)]) ==
                condition.values.end())
            return false;
    }
    return true;
}

bool MiniPresetManager::IsInsideUserData(const std::string& inPath) const
{
    if (mSettings.mUserDataFolder.empty() || inPath.empty())
        return false;
    const fs::path path(inPath);
    for (const auto& part : path)
        if (part == "..")
            return false;
    return path.is_absolute() && IsPathInside(path, mSettings.mUserDataFolder);
}

void MiniPresetManager::SaveInternal(const std::string& inPath)
{
    Result result = Result::Ok;
    // The path comes from the GUI description or a peer: only the user data folder is written.
    if (!IsInsideUserData(inPath))
    {
        VLOG_AT(kCategory, CLog::kError, " Refusing to save outside the user data folder: ", inPath);
        result = Result::SaveWriteFailed;
    }
    else
    {
        rapidxml::xml_document<> document;
        auto* root = xml_tools::CreateDocument(&document);
        if (root == nullptr)
        {
            VLOG_AT(kCategory, CLog::kError, " Error on creating XML document.");
            result = Result::SaveCreateFailed;
        }
        else
        {
            auto* version = document.allocate_node(rapidxml::node_element, "instrument_version");
            root->append_node(version);
            xml_tools::AddAttribute(document, *version, "value", mSettings.mVersionText);
            for (const auto& param : mSettings.mParams)
            {
                if (!AreConditionsMet(param.conditions) || GetParamIdxFromId(param.paramId) < 0)
                    continue;
                auto* node = document.allocate_node(rapidxml::node_element, "param");
                root->append_node(node);
                xml_tools::AddAttribute(document, *node, "key", param.key);
                xml_tools::AddAttribute(document, *node, "value", GetValueAsText(param.paramId));
                if (auto& controller = GetParamController(param.paramId); !controller.IsDataParam())
                    xml_tools::AddAttribute(document, *node, "normalized",
                                            PresetValueText::FormatFloat(controller.GetValue()));
            }
            std::error_code error;
            fs::create_directories(fs::path(inPath).parent_path(), error);
            if (!xml_tools::SaveDocument(inPath, &document))
            {
                VLOG_AT(kCategory, CLog::kError, " Failed to save preset ", inPath);
                result = Result::SaveWriteFailed;
            }
        }
    }
    if (result != Result::Ok)
        ShowError(result, inPath);
}

std::string MiniPresetManager::ErrorText(Result inResult, const std::string& inPath)
{
    switch (inResult)
    {
    case Result::LoadOpenFailed:
        return "An error occured when loading file " + inPath + ". File could not be opened.";
    case Result::LoadCorrupted:
        return "An error occured when loading file " + inPath + ". File content is corrupted.";
    case Result::SaveCreateFailed:
        return "An error occured when saving file " + inPath + ". File content could not be created.";
    case Result::SaveWriteFailed:
        return "An error occured when saving file " + inPath + ". File could not be written on disk.";
    case Result::Ok:
        break;
    }
    return {};
}

void MiniPresetManager::ShowError(Result inResult, const std::string& inPath)
{
    const std::string text = ErrorText(inResult, inPath);
    VLOG_AT(kCategory, CLog::kError, text);
    if (mMessagePopup == nullptr && mSettings.mRootComponent != nullptr)
        mMessagePopup = dynamic_cast<MessagePopup*>(mSettings.mRootComponent->GetChild("MessagePopup", true));
    if (mMessagePopup == nullptr)
        return;
    mMessagePopup->SetPopupType(IMessagePopup::kErrorKind);
    if (mMessagePopup->mMessage != nullptr)
    {
        mMessagePopup->mMessage->setVisible(!text.empty());
        mMessagePopup->mMessage->SetText(text);
    }
    mMessagePopup->SetMessage(text);
    if (auto* component = mMessagePopup->GetComponent())
        component->Show();
}

} // namespace Velmora::JuceVelmoraLib
