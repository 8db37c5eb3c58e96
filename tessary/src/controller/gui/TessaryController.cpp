#include "controller/gui/TessaryController.h"

#include "controller/gui/TessaryUIBuilder.h"

#include "basictools/CLog.h"

#include <stdexcept>
#include <string>

namespace Velmora::Tessary {

TessaryController::~TessaryController() = default;

Steinberg::FUnknown* TessaryController::CreateInstance(void* /*inContext*/)
{
    return CreateControllerInstance([]() -> WrapperLib::BaseController* { return new TessaryController(); });
}

void TessaryController::CreateUIBuilder(int inSlotIndex, const std::string& inName,
                                        DeclarativeUI::SmartComponent* inView)
{
    mEditorHost.SetUIBuilder(static_cast<uint32_t>(inSlotIndex), MakeUIBuilder(inSlotIndex, inName, inView));
}

std::unique_ptr<DeclarativeUI::UIBuilder> TessaryController::MakeUIBuilder(int inSlotIndex,
                                                                           const std::string& /*inName*/,
                                                                           DeclarativeUI::SmartComponent* inView)
{
    if (inSlotIndex < 0 || inSlotIndex >= static_cast<int>(mSlotNb))
        throw std::out_of_range("No slot for a UI builder: " + std::to_string(inSlotIndex));
    return std::make_unique<TessaryUIBuilder>(*this, inView, inSlotIndex);
}

Steinberg::FUnknown* CreateControllerInstance(WrapperLib::BaseController* (*inMake)())
{
    try
    {
        return static_cast<Steinberg::Vst::IEditController*>(inMake());
    }
    catch (...)
    {
    }
    try
    {
        VLOG("internal", CLog::kError, "could not create instance of controller\n");
    }
    catch (...)
    {
        // Without memory for the line the host still gets its null.
    }
    return nullptr;
}

} // namespace Velmora::Tessary
