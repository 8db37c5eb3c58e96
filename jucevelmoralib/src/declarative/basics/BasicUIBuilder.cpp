#include "jucevelmoralib/src/declarative/basics/BasicUIBuilder.h"

#include "jucevelmoralib/src/declarative/IViewControlled.h"
#include "jucevelmoralib/src/declarative/basics/BasicModel.h"

#include "basictools/CException.h"
#include "basictools/CLog.h"

#include <iomanip>
#include <sstream>

#undef VELMORA_FILE
#define VELMORA_FILE "jucevelmoralib/src/basics/BasicModel.cpp"

namespace Velmora::JuceVelmoraLib {

namespace {

// The managers exist before the builder's base takes references to them.
BasicPresetManager& PresetManager()
{
    BasicPresetManager& presets = BasicPresetManager::GetInstance();
    BasicMidiAssignmentManager::GetInstance();
    return presets;
}

} // namespace

BasicUIBuilder::BasicUIBuilder(DeclarativeUI::SmartComponent* inRootView, int32_t inSlotIndex)
    : UIBuilder(PresetManager(), BasicMidiAssignmentManager::GetInstance(), inRootView, inSlotIndex)
{
}

BasicUIBuilder::~BasicUIBuilder()
{
    CSingleton<BasicPresetManager>::DestroyInstance();
    CSingleton<BasicMidiAssignmentManager>::DestroyInstance();
}

std::unique_ptr<DeclarativeUI::IParameterController> BasicUIBuilder::CreateParameterController(
    uint32_t inParamId, uint32_t, DeclarativeUI::ISmartComponentListener* inListener)
{
    return std::make_unique<BasicParameterController>(inParamId,
                                                      dynamic_cast<DeclarativeUI::IViewControlled*>(inListener));
}

std::unique_ptr<DeclarativeUI::IParameterController> BasicUIBuilder::CreateController(
    uint32_t inParamId, DeclarativeUI::SmartComponent*, DeclarativeUI::IViewControlled* inView)
{
    return std::make_unique<BasicParameterController>(inParamId, inView);
}

void BasicUIBuilder::RetargetParameterController(DeclarativeUI::IParameterController* ioController, uint32_t inParamId)
{
    if (auto* controller = dynamic_cast<BasicParameterController*>(ioController))
        controller->Retarget(inParamId);
}

std::string BasicUIBuilder::ParameterLine(uint32_t inId)
{
    const BasicParamEntry& entry = BasicParametersDescriptors::GetInstance().Resolve(inId);
    std::ostringstream line;
    line << "Param: " << std::setw(20) << entry.mName << " - Id:" << std::setw(6) << inId << " - Val: " << std::setw(6)
         << entry.mValue;
    return line.str();
}

void BasicUIBuilder::DumpParametersInfos(bool)
{
    const size_t count = BasicParametersDescriptors::GetInstance().GetEntries().size();
    for (uint32_t id = 0; id < count; ++id)
        VLOG("gui", CLog::kNotice, ParameterLine(id));
}

uint32_t BasicUIBuilder::ResolveParamId(std::string_view, std::string_view inParam, bool&)
{
    for (const auto& [id, entry] : BasicParametersDescriptors::GetInstance().GetEntries())
        if (entry.mName == inParam)
            return id;
    if (inParam.empty())
        return 0;
    const std::string message = "Param not found: " + std::string(inParam);
    VLOG("gui", CLog::kError, message);
    // Reported at the stand-alone models' unit, which declares this builder.
    throw CException(message, VELMORA_LOCATION, 145);
}

} // namespace Velmora::JuceVelmoraLib
