// The slots' samples managers: the editor's view of them, the samples check after a load, and the
// sample files of presets sent to hardware.

#include "VST3/BaseController.h"

#include "Params/InstrumentTable.h"
#include "Samples/PresetSampleFiles.h"

#include "jucevelmoralib/src/core/DeclarativeUI/BasicShared.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/declarative/UIBuilder.h"
#include "jucevelmoralib/src/widgets/dialogs/SampleMissingPopup.h"

#include "basictools/CLog.h"
#include "basictools/Resources.h"
#include "basictools/xml_tools.h"
#include "jucevelmoralib/src/core/Utils/XMLUtils.h"

#include <string>

namespace Velmora::WrapperLib {

void BaseController::HandSamplesManagersToEditor(DeclarativeUI::SShared& ioShared)
{
    auto* popup = dynamic_cast<JuceVelmoraLib::SampleMissingPopup*>(ioShared.mSampleMissingPopup);
    if (popup == nullptr)
        return;
    for (SlotRecord& slot : mSlotTables.Live())
    {
        if (SamplesManager* manager = slot.mActions.mSamplesManager.get())
        {
            popup->AddSamplesManager(manager);
            manager->RefreshAllSamples();
        }
    }
}

void BaseController::HandSamplesManagerToPopup(SamplesManager* inManager)
{
    const DeclarativeUI::UIBuilder* builder = mEditorHost.GetUIBuilder(0);
    if (inManager == nullptr || builder == nullptr)
        return;
    if (auto* popup = dynamic_cast<JuceVelmoraLib::SampleMissingPopup*>(builder->GetShared().mSampleMissingPopup))
        popup->AddSamplesManager(inManager);
}

void BaseController::CheckAllSamples(uint32_t inSlot)
{
    for (uint32_t slot = 0; slot < mSlotNb; ++slot)
        if (inSlot == 0 || slot == inSlot)
            if (SamplesManager* manager = mSlotTables.Live()[slot].mActions.mSamplesManager.get())
                manager->CheckAllSamples();
}

bool BaseController::GetSampleExportHelperForInstrument(uint32_t inInstrumentKey, SampleExportHelper& outHelper)
{
    // The running manager of the first slot that holds the instrument serves (the first slot also
    // for the product's own key); any other instrument is described by its own actions file.
    for (uint32_t slot = 0; slot < mSlotNb; ++slot)
    {
        const bool matches = slot == 0 ? inInstrumentKey == kProductInstrumentKey ||
                                             inInstrumentKey == mSlotTables.Live()[0].instrumentId
                                       : inInstrumentKey == mSlotTables.Live()[slot].instrumentId;
        if (!matches)
            continue;
        const SamplesManager* manager = mSlotTables.Live()[slot].mActions.mSamplesManager.get();
        if (manager == nullptr)
            return false;
        outHelper = manager->GetSampleExportHelper();
        return true;
    }

    const std::string name = GetInstrumentNameFromKey(inInstrumentKey, true) + "_actions.xml";
    std::string path;
    if (!Resources::GetInstance().FindFile(name, path, false, true))
        return false;
    try
    {
        // An empty file or one without "rootnode" describes nothing; only a malformed one is logged.
        const auto document = LoadXmlDocument(path);
        const rapidxml::xml_node<>* root =
            document != nullptr ? document->GetDocument().first_node("rootnode") : nullptr;
        if (root == nullptr)
            return false;
        DeclarativeUI::BasicShared shared;
        std::optional<SampleExportHelper> helper =
            SampleExportHelper::GetSampleExportHelperFromXML(path, *root, shared, inInstrumentKey);
        if (helper)
            outHelper = std::move(*helper);
        return helper.has_value();
    }
    catch (const std::exception& e)
    {
        VLOG("description", CLog::kError, "[XML] Error on parse file ", path, " : ", e.what());
    }
    catch (...)
    {
        VLOG("description", CLog::kError, "[XML] Error on parse file ", path);
    }
    return false;
}

void BaseController::PrepareToSendToHardware(JuceVelmoraLib::PresetData& ioPreset, std::vector<FileToExport>& ioFiles,
                                             bool inConvert)
{
    if (inConvert)
    {
        VLOG("pc_comm", CLog::kDebug, "[PrepareToSendToHardware] Need to convert preset before sending -> ",
             ioPreset.mId.mName);
        PresetConversionContext context;
        context.mPreset = &ioPreset;
        context.mPartId = &ioPreset.mId;
        GetPresetConverter().Convert(context);
    }
    SampleExportHelper helper;
    const auto key = static_cast<uint32_t>(ioPreset.mId.mInstrumentKey);
    if (key == kProductInstrumentKey)
    {
        const SamplesManager* manager = mSlotTables.Live()[0].mActions.mSamplesManager.get();
        if (manager == nullptr)
            return;
        helper = manager->GetSampleExportHelper();
    }
    else if (!GetSampleExportHelperForInstrument(key, helper))
    {
        return;
    }
    CollectSampleFilesForHardware(ioPreset, ioFiles, helper);
}

} // namespace Velmora::WrapperLib
