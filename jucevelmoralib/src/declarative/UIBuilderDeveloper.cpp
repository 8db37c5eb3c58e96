// Developer tools of the builder: modes switched on by marker files, the debug window and the
// observers attached to every component.

#include "jucevelmoralib/src/declarative/SmartComponent.h"
#include "jucevelmoralib/src/declarative/UIBuilder.h"

#include "basictools/CLog.h"
#include "basictools/Resources.h"
#include "basictools/platform/HostInfo.h"

#include <fstream>

namespace Velmora::DeclarativeUI {

bool UIBuilder::IsModeEnabled(std::string_view inMode)
{
    const std::string& programData = Resources::GetInstance().GetProgramDataFolder();
    if (programData.empty())
        return false;
    const std::string path =
        programData + "/" + std::string(kVendorFolderName) + "/" + std::string(inMode) + "mode.txt";
    return std::ifstream(path).good();
}

void UIBuilder::OpenDebugWindow(bool inDeveloper)
{
    if (mDebugWindow)
        return;
    const auto& create = GetParts().mDebugWindow;
    if (!create)
    {
        VLOG_AT("gui", CLog::kError, "No debug window registered");
        return;
    }
    BuilderParts::DebugWindowPart part = create(mPresetManager, inDeveloper, [this] { CloseDebugWindow(); });
    if (!part.mWindow)
        return;
    mDebugWindow = std::move(part.mWindow);
    PlaceDebugWindow(*mDebugWindow.base());
    SetDebugObserver(part.mObserver);
}

void UIBuilder::PlaceDebugWindow(juce::DocumentWindow& ioWindow)
{
    ioWindow.setBounds(100, 100, 500, 680);
    ioWindow.setUsingNativeTitleBar(true);
    ioWindow.addToDesktop();
    ioWindow.setVisible(true);
}

void UIBuilder::ToggleDebugWindow(bool inDeveloper)
{
    if (!mDebugWindow)
        OpenDebugWindow(inDeveloper);
    else
        CloseDebugWindow();
}

void UIBuilder::CloseStoreOverlays()
{
    const auto& components = mShared.GetComponents();
    const auto found = components.find("Lumaket");
    if (found == components.end() || found->second == nullptr)
        return;
    if (const auto& close = GetParts().mCloseStoreOverlays)
        close(*found->second);
}

void UIBuilder::OpenAboutBox()
{
    const auto& components = mShared.GetComponents();
    const auto found = components.find("AboutPanel");
    const auto& show = GetParts().mShowAboutPanel;
    if (found != components.end() && found->second != nullptr && show && show(*found->second))
        return;
    VLOG_AT("gui", CLog::kError, "No component called AboutPanel");
}

void UIBuilder::CloseDebugWindow()
{
    DetachObserver(mDebugObserver, true);
    mDebugWindow.reset();
}

void UIBuilder::DetachObserver(ISmartComponentListener*& ioObserver, bool inDebug)
{
    if (ioObserver != nullptr)
        for (const auto& [name, component] : mShared.GetComponents())
            if (component != nullptr)
            {
                component->RemoveListener(ioObserver);
                if (inDebug)
                    component->SetPassAltClicks(false);
            }
    if (inDebug)
        mDebugObserved.clear();
    ioObserver = nullptr;
}

void UIBuilder::SetDebugObserver(ISmartComponentListener* inObserver)
{
    if (inObserver == mDebugObserver)
        return;
    DetachObserver(mDebugObserver, true);
    mDebugObserver = inObserver;
    if (mDebugObserver == nullptr)
        return;
    if (const auto& setView = GetParts().mSetObserverView)
        setView(*mDebugObserver, mBaseView);
    for (const auto& [name, component] : mShared.GetComponents())
        if (component != nullptr)
        {
            component->AddListener(mDebugObserver);
            mDebugObserved.insert(component);
            // An Alt-click on a watched button picks it for the debug window instead of toggling it.
            component->SetPassAltClicks(true);
        }
}

void UIBuilder::SetBaseView(BaseView* inBaseView)
{
    mBaseView = inBaseView;
    // The debug window outlives the editor's root view (the host closes the editor): it must not
    // keep the one that is gone, and it reaches the next one.
    if (mDebugObserver != nullptr)
        if (const auto& setView = GetParts().mSetObserverView)
            setView(*mDebugObserver, mBaseView);
}

void UIBuilder::SetComponentsObserver(ISmartComponentListener* inObserver)
{
    if (inObserver == mComponentsObserver)
        return;
    DetachObserver(mComponentsObserver, false);
    mComponentsObserver = inObserver;
    if (mComponentsObserver == nullptr)
        return;
    for (const auto& [name, component] : mShared.GetComponents())
        if (component != nullptr)
            component->AddListener(mComponentsObserver);
    mComponentsObserver->SetSharedContext(mShared);
}

} // namespace Velmora::DeclarativeUI
