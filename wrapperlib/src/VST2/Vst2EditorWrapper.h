#pragma once

// The VST2 effect's editor: the edit controller's view inside the window the host gives.

#include "VST2/Vst2Abi.h"

#include <pluginterfaces/base/smartpointer.h>
#include <pluginterfaces/gui/iplugview.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>

#include <cstdint>
#include <utility>

namespace Velmora::WrapperLib {

// Made by the wrapper's init for its edit controller; the host's editor opcodes come here. A view
// is made when the host first asks for the rectangle or opens the window, and goes when it closes.
class Vst2EditorWrapper
{
public:
    explicit Vst2EditorWrapper(Steinberg::IPtr<Steinberg::Vst::IEditController> inController) noexcept
        : mController(std::move(inController))
    {
    }
    ~Vst2EditorWrapper() { Close(); }
    Vst2EditorWrapper(const Vst2EditorWrapper&) = delete;
    Vst2EditorWrapper& operator=(const Vst2EditorWrapper&) = delete;

    // effEditGetRect: the view's size, into the host's pointer; 0 without a view.
    intptr_t GetRect(void* outRect);
    // effEditOpen: the view attached to the host's X11 window; 0 when it cannot be.
    intptr_t Open(void* inWindow);
    // effEditClose.
    void Close();

private:
    bool MakeView();

    Steinberg::IPtr<Steinberg::Vst::IEditController> mController;
    // While the host's editor window is open, and its last size.
    Steinberg::IPtr<Steinberg::IPlugView> mView;
    Vst2::ERect mRect{};
};

} // namespace Velmora::WrapperLib
