// The actions of a slot: reading its actions file, and what the actions ask of the controller.

#include "VST3/BaseController.h"

#include "Params/InstrumentParamDescArray.h"
#include "actions/ActionFileParsingHelper.h"

#include "jucevelmoralib/src/core/Preset/IPresetManager.h"

#include "basictools/CException.h"
#include "basictools/CLog.h"
#include "basictools/Resources.h"
#include "basictools/xml_tools.h"
#include "jucevelmoralib/src/core/DeclarativeUI/BasicShared.h"
#include "jucevelmoralib/src/core/Utils/XMLUtils.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/declarative/UIBuilder.h"

#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace Velmora::WrapperLib {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kActionsFileSuffix = "_actions.xml";

void AppendActions(SlotActions& ioTarget, SlotActions&& ioBuilt)
{
    for (auto& action : ioBuilt.mActions)
        ioTarget.mActions.push_back(std::move(action));
    for (auto& lock : ioBuilt.mLocks)
        ioTarget.mLocks.push_back(std::move(lock));
    if (ioBuilt.mEngineCache)
        ioTarget.mEngineCache = std::move(ioBuilt.mEngineCache);
    if (ioBuilt.mSamplesManager)
        ReplaceSamplesManager(ioTarget, std::move(ioBuilt.mSamplesManager));
}

std::string CanonicalPath(const std::string& inPath)
{
    std::error_code error;
    const fs::path canonical = fs::canonical(inPath, error);
    return error ? inPath : canonical.string();
}

} // namespace

ParamNameResolver BaseController::MakeParamNameResolver(const SlotData& inSlotData)
{
    return [record = inSlotData.mSlot, slot = inSlotData.mSlotId](const std::string& inName) -> ParamId
    {
        const std::optional<ParamId> id =
            InstrumentParamDescArray::GetInstance().GetParamIdFromName(record->instrumentId, inName);
        // The slot offset added modulo 2^32: an internal identifier keeps its top bit.
        return id ? slot * kParamIdsPerSlot + *id : kNoParamId;
    };
}

void BaseController::CreateAndAddAllParamActions(SlotData& ioSlotData, const std::string& inName)
{
    SlotRecord& slot = *ioSlotData.mSlot;
    // Slot 0 keeps what it has: its file is the controller's own, read once.
    if (ioSlotData.mSlotId != 0)
        ClearActions(slot.mActions);

    std::string path;
    if (ioSlotData.mSlotId == 0)
        path = mParamActionsXML;
    else
        Resources::GetInstance().FindFile(inName + std::string(kActionsFileSuffix), path);
    if (path.empty())
        return;

    try
    {
        const auto document = LoadXmlDocument(path);
        const rapidxml::xml_node<>* root =
            document != nullptr ? document->GetDocument().first_node("rootnode") : nullptr;
        xml_tools::CheckRequiredNode(root, SourceLocationWithoutExtension(__FILE__), __LINE__, "rootnode");

        DeclarativeUI::BasicShared shared;
        shared.SetSyntaxVersion(XMLUtils::GetIntAttribute("syntax_version", root, 1, XMLUtils::kNoIntMaximum));
        ActionFileParsingHelper::ParseActionConstants(*root, shared, fs::path(path).parent_path().string());
        BuildActionsNode(ioSlotData, *root, shared, path);
        HandSamplesManagerToPopup(slot.mActions.mSamplesManager.get());
    }
    catch (const std::exception& e)
    {
        VLOG("description", CLog::kError, "[XML] Error on parse file ", path, " : ", e.what());
        throw;
    }
    catch (...)
    {
        VLOG("description", CLog::kError, "[XML] Error on parse file ", path);
        throw;
    }
}

void BaseController::BuildActionsNode(SlotData& ioSlotData, const rapidxml::xml_node<char>& inRoot,
                                      DeclarativeUI::BasicShared& ioShared, const std::string& inPath)
{
    // Built aside and kept only whole: a file that fails leaves no half of its actions behind.
    SlotActions built;
    ActionFileParsingHelper::ActionBuildContext context{built,
                                                        ioShared,
                                                        fs::path(inPath).parent_path().string(),
                                                        MakeParamNameResolver(ioSlotData),
                                                        this,
                                                        {CanonicalPath(inPath)},
                                                        false,
                                                        ioSlotData.mSlot->instrumentId};
    ActionFileParsingHelper::BuildActionNodes(context, inRoot);
    AppendActions(ioSlotData.mSlot->mActions, std::move(built));
}

void BaseController::BuildLoadedPartActions(uint32_t inSlot, const std::string& inName)
{
    if (inSlot == 0 || inSlot >= mSlotNb)
        return;
    SlotData live = MakeSlotData(inSlot);
    SlotActions& actions = live.mSlot->mActions;
    if (inName.empty())
        ClearActions(actions);
    else
        try
        {
            CreateAndAddAllParamActions(live, inName);
        }
        catch (...)
        {
            // Logged with its file: the exchange goes on, the part without actions.
        }
    // The editor built for the part reads the manager whenever it makes a widget; the old one is gone.
    if (DeclarativeUI::UIBuilder* builder = mEditorHost.GetUIBuilder(inSlot))
        builder->GetShared().mSamplesManager = static_cast<ISamplesManager*>(actions.mSamplesManager.get());
}

// --- IActionController ------------------------------------------------------------------------

ParamInterface& BaseController::GetParamInterface(ParamId inId)
{
    ParamInterface* parameter = inId != kNoParamId ? FindParamInCallerSet(inId) : nullptr;
    if (parameter == nullptr)
    {
        VLOG("internal", CLog::kError, "paraminterface is null ", MakeLogNamedValue("inParamId", inId),
             MakeLogNamedValue("InternalParamIds::IsInternalParam(inParamId)", IsInternal(inId) ? 1 : 0));
        throw std::out_of_range("ParamInterface " + std::to_string(inId) + " not found");
    }
    return *parameter;
}

ParamInterface& BaseController::AddParamListener(ParamId inId, IParamListener& ioListener)
{
    ParamInterface& parameter = GetParamInterface(inId);
    mParamListenerRegistry->AddListener(inId, ioListener);
    return parameter;
}

IActionController::DataBlock BaseController::GetParamData(ParamId inId) const
{
    const ParamInterface* parameter = inId != kNoParamId ? FindParamInCallerSet(inId) : nullptr;
    if (parameter == nullptr || !parameter->GetValue().IsData())
        return {nullptr, 0};
    return {parameter->GetValue().GetBytes(), parameter->GetValue().GetSize()};
}

ParamChangeSource BaseController::TakeNextChangeSource()
{
    return static_cast<ParamChangeSource>(mRegistrationCounter++);
}

bool BaseController::IsInitialising() const
{
    return mPresetLoading;
}

bool BaseController::IsApplyingPresetAsState() const
{
    return mStateRestore;
}

bool BaseController::IsBuildingGui(uint32_t inSlot) const
{
    return inSlot < mSlotNb && mSlotTables.Live()[inSlot].mBusy;
}

bool BaseController::IsUndoingOrRedoing() const
{
    return mUndo.History().IsUndoingOrRedoing();
}

IActionController::PresetSamplesSetup BaseController::GetPresetSamplesSetup() const
{
    // The browser controller keeps no user samples root of its own: none is registered.
    return {mPresetManager != nullptr,
            mPresetManager != nullptr && mPresetManager->GetPresetBrowserController() != nullptr,
            {}};
}

} // namespace Velmora::WrapperLib
