#include "VST2/Vst2EditorWrapper.h"

#include <public.sdk/source/vst/vsteditcontroller.h>

namespace Velmora::WrapperLib {

using namespace Steinberg;

bool Vst2EditorWrapper::MakeView()
{
    if (!mView && mController)
        mView = owned(mController->createView(Vst::ViewType::kEditor));
    return static_cast<bool>(mView);
}

intptr_t Vst2EditorWrapper::GetRect(void* outRect)
{
    ViewRect size;
    if (outRect == nullptr || !MakeView() || mView->getSize(&size) != kResultOk)
        return 0;
    mRect = {0, 0, static_cast<int16_t>(size.getHeight()), static_cast<int16_t>(size.getWidth())};
    *static_cast<Vst2::ERect**>(outRect) = &mRect;
    return 1;
}

intptr_t Vst2EditorWrapper::Open(void* inWindow)
{
    if (inWindow == nullptr || !MakeView())
        return 0;
    // A VST2 host offers no run loop: the plug-in's own message thread keeps serving the editor.
    if (mView->attached(inWindow, kPlatformTypeX11EmbedWindowID) != kResultOk)
    {
        mView = nullptr;
        return 0;
    }
    return 1;
}

void Vst2EditorWrapper::Close()
{
    if (!mView)
        return;
    mView->removed();
    mView = nullptr;
}

} // namespace Velmora::WrapperLib
