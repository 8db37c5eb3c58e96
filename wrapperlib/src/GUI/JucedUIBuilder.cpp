#include "GUI/JucedUIBuilder.h"

#include "GUI/JucedGuiParamController.h"
#include "GUI/MacroContentPanel.h"
#include "GUI/ParamSelector.h"
#include "Params/InstrumentParamDescArray.h"
#include "Params/ItemList.h"
#include "VST3/BaseController.h"

#include "jucevelmoralib/src/product/ProductBuilderParts.h"

#include "basictools/CException.h"
#include "basictools/CLog.h"
#include "basictools/platform/HostInfo.h"
#include "jucevelmoralib/src/core/Preset/PresetManager.h"
#include "jucevelmoralib/src/declarative/IViewControlled.h"
#include "jucevelmoralib/src/declarative/SmartComponent.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <sstream>
#include <typeinfo>

namespace Velmora::WrapperLib {

namespace {

JuceVelmoraLib::PresetManager& PresetManagerOf(BaseController& ioController)
{
    auto* manager = dynamic_cast<JuceVelmoraLib::PresetManager*>(ioController.GetPresetManager());
    if (manager == nullptr)
        throw std::bad_cast();
    return *manager;
}

} // namespace

JucedUIBuilder::JucedUIBuilder(BaseController& ioController, DeclarativeUI::SmartComponent* inView, int32_t inSlotIndex)
    : UIBuilder(PresetManagerOf(ioController), ioController, inView, inSlotIndex),
      mController(ioController),
      mMacroManager(ioController.GetParamMappingMgr()),
      mSlotIndex(inSlotIndex)
{
    DeclarativeUI::RegisterProductBuilderParts();
}

std::unique_ptr<DeclarativeUI::IParameterController> JucedUIBuilder::MakeController(
    uint32_t inParamId, uint64_t inOwnerToken, DeclarativeUI::IViewControlled* inView)
{
    return std::make_unique<JucedGuiParamController>(mController, inParamId, inOwnerToken, inView,
                                                     &mController.GetParamDescriptor(inParamId), &mMacroManager);
}

std::unique_ptr<DeclarativeUI::IParameterController> JucedUIBuilder::CreateParameterController(
    uint32_t inParamId, uint32_t inWord, DeclarativeUI::ISmartComponentListener* inListener)
{
    return MakeController(inParamId, inWord, dynamic_cast<DeclarativeUI::IViewControlled*>(inListener));
}

std::unique_ptr<DeclarativeUI::IParameterController> JucedUIBuilder::CreateController(
    uint32_t inParamId, DeclarativeUI::SmartComponent* /*inComponent*/, DeclarativeUI::IViewControlled* inView)
{
    return MakeController(inParamId, 0, inView);
}

void JucedUIBuilder::RetargetParameterController(DeclarativeUI::IParameterController* ioController, uint32_t inParamId)
{
    auto* controller = dynamic_cast<JucedGuiParamController*>(ioController);
    if (controller == nullptr)
        return;
    controller->SetParamIdAndDescriptor(inParamId, &mController.GetParamDescriptor(inParamId));
    controller->ChangeRegisteredParamId(inParamId);
}

uint32_t JucedUIBuilder::GetParamIdFromName(std::string_view inComponentName, std::string_view inParamName,
                                            bool& ioInternal)
{
    const uint32_t instrument = mController.GetSlotInstrumentId(static_cast<uint32_t>(mSlotIndex));
    const std::optional<ParamId> local =
        InstrumentParamDescArray::GetInstance().GetParamIdFromName(instrument, inParamName);
    if (local)
    {
        const ParamId id = MakeParamIdFromLocal(static_cast<uint32_t>(mSlotIndex), *local);
        if ((GetOptions() & kStrictParamNames) != 0)
            ioInternal = IsInternal(id);
        return id;
    }
    if ((GetOptions() & kStrictParamNames) == 0)
        return kNoParamId;
    // The line the skins' authors know this error by.
    constexpr int kUnknownParamLine = 55;
    throw CException(std::string(ioInternal ? "Internal" : "Vst") + " Parameter (name:" + std::string(inParamName) +
                         ",idx:-1) not defined for component " + std::string(inComponentName),
                     SourceLocationWithoutExtension(__FILE__), kUnknownParamLine);
}

uint32_t JucedUIBuilder::ResolveParamId(std::string_view inWidgetName, std::string_view inParam, bool& ioInternal)
{
    return GetParamIdFromName(inWidgetName, inParam, ioInternal);
}

std::unique_ptr<DeclarativeUI::SmartComponent> JucedUIBuilder::CreateCustomWidget(const XmlNode& inNode,
                                                                                  const std::string& inName)
{
    const std::string_view tag(inNode.name(), inNode.name_size());
    if (tag == "param-selector")
        return ParamSelector::Create(inNode, inName, mMacroManager, GetShared());
    if (tag == "macro-content-panel")
        return std::make_unique<MacroContentPanel>(inName, mMacroManager);
    return nullptr;
}

std::unique_ptr<DeclarativeUI::SmartComponent> JucedUIBuilder::CreateProductWidget(const XmlNode& inNode,
                                                                                   const std::string& inName)
{
    return CreateCustomWidget(inNode, inName);
}

std::string JucedUIBuilder::DeveloperOutputFolder()
{
    std::string folder;
    GetSystemFolder(3, folder);
    std::error_code error;
    if (folder.empty() || !std::filesystem::is_directory(folder, error))
        folder = GetProgramDataFolder();
    while (!folder.empty() && folder.back() == '/')
        folder.pop_back();
    return folder;
}

std::string JucedUIBuilder::ParameterInfosPath()
{
    return DeveloperOutputFolder() + "/param.txt";
}

void JucedUIBuilder::DumpParametersInfos(bool inAll)
{
    const std::string path = ParameterInfosPath();
    std::ofstream file(path, std::ios::out | std::ios::trunc);
    if (!file)
        VLOG("gui", CLog::kError, "Parameters Infos: cannot write ", path);
    VLOG("gui", CLog::kNotice, "Parameters Infos");
    const uint32_t slot = static_cast<uint32_t>(mSlotIndex);
    const uint32_t instrument = mController.GetSlotInstrumentId(slot);
    const InstrumentParamDescArray& table = InstrumentParamDescArray::GetInstance();
    auto write = [&](ParamId inLocalId)
    {
        const ParamId id = MakeParamIdFromLocal(slot, inLocalId);
        const ParamDescriptor& descriptor = table.GetDescriptor(instrument, inLocalId);
        std::ostringstream line;
        line << std::left << "Param: " << std::setw(20) << descriptor.mName << " - Id:" << std::setw(6) << id
             << " - Val: " << std::setw(6) << mController.GetParamInterface(id).GetValue().GetFloat() << "\n";
        if (descriptor.mItemList != nullptr)
            for (const std::string& item : descriptor.mItemList->mTexts)
                line << " ---- " << item << "\n";
        if (file)
            file << line.str();
    };
    for (size_t index = 0; index < table.GetVstParamCount(instrument); ++index)
    {
        const auto local = static_cast<ParamId>(index);
        if (!inAll && table.GetDescriptor(instrument, local).mName.find("MIDI CC helper ") != std::string::npos)
            continue;
        write(local);
    }
    for (size_t index = 0; index < table.GetInternalParamCount(instrument); ++index)
        write(static_cast<ParamId>(index) | kInternalParamBit);
    VLOG("gui", CLog::kNotice, "Parameters Infos Done");
}

//--- The controller's builders ------------------------------------------------------------------

std::unique_ptr<DeclarativeUI::UIBuilder> BaseController::MakeUIBuilder(int inSlotIndex, const std::string& /*inName*/,
                                                                        DeclarativeUI::SmartComponent* inView)
{
    if (inSlotIndex < 0 || inSlotIndex >= static_cast<int>(mSlotNb))
        throw std::out_of_range("No slot for a UI builder: " + std::to_string(inSlotIndex));
    return std::make_unique<JucedUIBuilder>(*this, inView, inSlotIndex);
}

void BaseController::CreateUIBuilder(int inSlotIndex, const std::string& inName, DeclarativeUI::SmartComponent* inView)
{
    std::unique_ptr<DeclarativeUI::UIBuilder> builder = MakeUIBuilder(inSlotIndex, inName, inView);
    mEditorHost.SetUIBuilder(static_cast<uint32_t>(inSlotIndex), std::move(builder));
}

void BaseController::NewUIBuilder(int32_t inSlot, DeclarativeUI::SmartComponent& ioRoot,
                                  std::unique_ptr<DeclarativeUI::UIBuilder>& outBuilder)
{
    outBuilder = MakeUIBuilder(inSlot, {}, &ioRoot);
}

} // namespace Velmora::WrapperLib
