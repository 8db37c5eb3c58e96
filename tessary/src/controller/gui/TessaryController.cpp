#include "controller/gui/TessaryController.h"

#include "basictools/CLog.h"

namespace Velmora::Tessary {

TessaryController::~TessaryController() = default;

Steinberg::FUnknown* TessaryController::CreateInstance(void* /*inContext*/)
{
    return CreateControllerInstance([]() -> WrapperLib::BaseController* { return new TessaryController(); });
}

void TessaryController::CreateUIBuilder(int inSlotIndex, const std::string& inName,
                                        DeclarativeUI::SmartComponent* inView)
{
    BaseController::CreateUIBuilder(inSlotIndex, inName, inView);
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
