#pragma once

#include "VST3/EditorMessagePopup.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace Steinberg::Vst {
class EditorView;
}

namespace Velmora::DeclarativeUI {
class UIBuilder;
}

namespace Velmora::JuceVelmoraLib {
class StandaloneHostNotifier;
}

namespace Velmora::JuceVelmoraLib::Performance {
class RenderStatisticsSink;
}

namespace Velmora::WrapperLib {

class BaseController;
class IMessagePopup;
class JucedBaseView;
class JucedViewComp;

// The controller's side of the editor (message thread): slot 0's root view component, kept across
// openings, each slot's UI builder, the GUI description's load and rebuild, the editor view the host
// holds and its notifications, and the root's keyboard focus. It works on the controller's public
// face; the slots' busy marks, the mappings and the parameters it sets stay the controller's.
class EditorHost
{
public:
    static constexpr size_t kSlotCount = 3;

    // The view component's frame timings go to the sink, which outlives it (may be null).
    EditorHost(BaseController& ioController, JuceVelmoraLib::Performance::RenderStatisticsSink* inStatistics);
    ~EditorHost();
    EditorHost(const EditorHost&) = delete;
    EditorHost& operator=(const EditorHost&) = delete;

    // The letter-case check of image and font file names; off also forgets the names it saw.
    static void SetCaseChecking(bool inOn);
    // The message logged (and shown by the error panel) when the instrument and its resources
    // differ in version.
    static std::string VersionMismatchMessage(std::string_view inInstrument, std::string_view inResources);

    // Makes slot 0's root view component (the one before goes) with the editor's signals and slots.
    void CreateViewComp();
    // Builds slot 0's GUI from the GUI description (again): root view component, UI builder, the
    // version check. Whether the GUI was built; the error panel shows the builder's error when not.
    bool LoadGUIDescription(bool inValidation);
    // Loads the GUI description on the first call, then wraps the root view component in a new
    // editor view and runs the tasks that waited for an editor. Null (logged) on failure.
    JucedBaseView* CreateView();
    // Rebuilds the open editor's GUI; false without an open editor.
    bool RebuildGUI();
    // The editor view's own rebuild marks the GUI busy and the mappings active as RebuildGUI does,
    // unless the GUI or a load is busy already; true when it did (EndEditorRebuild undoes it).
    bool BeginEditorRebuild();
    void EndEditorRebuild();
    // The focus timer's tick: the root view component takes the keyboard focus until the focused
    // component lies inside it; then the timer stops.
    void OnFocusTimer();

    // The host's notifications of its editor view. A view that the editor has left for a newer one
    // (the host asked for a second view before it let the first go) changes nothing.
    void EditorAttached(const Steinberg::Vst::EditorView* inView);
    void EditorRemoved(const Steinberg::Vst::EditorView* inView);
    void EditorDestroyed(Steinberg::Vst::EditorView* inView);

    // The slot-0 UI builder and its shared "MessagePopup" (null when the GUI has none that is a
    // message popup); the face stays valid until the next look-up.
    bool HasMainUIBuilder() const noexcept { return mUIBuilders[0] != nullptr; }
    IMessagePopup* FindMessagePopup();
    // The editor's root and the notifier to the stand-alone application of the editor view it is
    // shown in (null while no editor is open).
    bool HasGuiRoot() const noexcept { return mViewComp != nullptr; }
    JuceVelmoraLib::StandaloneHostNotifier* GetGuiRootNotifier();

    JucedViewComp* GetViewComp() const noexcept { return mViewComp.get(); }
    // The open editor view; not owned (the host releases it). Termination must leave it null.
    Steinberg::Vst::EditorView* GetPlugView() const noexcept { return mPlugView; }
    void SetPlugView(Steinberg::Vst::EditorView* inView) noexcept { mPlugView = inView; }
    // The slot's UI builder; null for a slot beyond the three.
    DeclarativeUI::UIBuilder* GetUIBuilder(uint32_t inSlot) const noexcept
    {
        return inSlot < kSlotCount ? mUIBuilders[inSlot].get() : nullptr;
    }
    // Keeps the builder for the slot (the one before is deleted); the slot must be one of the three.
    void SetUIBuilder(uint32_t inSlot, std::unique_ptr<DeclarativeUI::UIBuilder> inBuilder);
    void ResetUIBuilder(uint32_t inSlot);

    // Termination: the open view loses the builder about to go and is forgotten (the host releases it).
    void ForgetView();
    // Termination: the parts' GUIs, every builder, then the root view component.
    void ReleaseGui();

private:
    // Set, and not the open view.
    bool IsFormerView(const Steinberg::Vst::EditorView* inView) const noexcept;

    BaseController& mController;
    JuceVelmoraLib::Performance::RenderStatisticsSink* mStatistics = nullptr;
    Steinberg::Vst::EditorView* mPlugView = nullptr;
    // Declared before the builders, which refer to its tree, so that it goes after them.
    std::unique_ptr<JucedViewComp> mViewComp;
    std::array<std::unique_ptr<DeclarativeUI::UIBuilder>, kSlotCount> mUIBuilders;
    // What FindMessagePopup hands out: the face of slot 0's builder's popup.
    EditorMessagePopup mEditorPopup;
};

} // namespace Velmora::WrapperLib
