// Developer tools of the builder: modes switched on by marker files, the debug window and the
// observers attached to every component.

#include "jucevelmoralib/src/Debug/DebugWindow.h"
#include "jucevelmoralib/src/DeclarativeUI/SmartComponent.h"
#include "jucevelmoralib/src/DeclarativeUI/UIBuilder.h"
#include "jucevelmoralib/src/Store/Lumaket.h"
#include "jucevelmoralib/src/widgets/buttons/Button.h"
#include "jucevelmoralib/src/widgets/indicators/AboutPanel.h"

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
    if (mDebugWindow != nullptr)
        return;
    mDebugWindow = std::make_unique<Debug::DebugWindow>(mPresetManager, inDeveloper);
    mDebugWindow->SetCloseAction([this] { CloseDebugWindow(); });
    PlaceDebugWindow(*mDebugWindow);
    SetDebugObserver(&mDebugWindow->GetController());
}

void UIBuilder::PlaceDebugWindow(Debug::DebugWindow& ioWindow)
{
    ioWindow.setBounds(100, 100, 500, 680);
    ioWindow.setUsingNativeTitleBar(true);
    ioWindow.addToDesktop();
    ioWindow.setVisible(true);
}

void UIBuilder::ToggleDebugWindow(bool inDeveloper)
{
    if (mDebugWindow == nullptr)
        OpenDebugWindow(inDeveloper);
    else
        CloseDebugWindow();
}

void UIBuilder::CloseStoreOverlays()
{
    const auto& components = mShared.GetComponents();
    const auto found = components.find("Lumaket");
    if (found == components.end())
        return;
    if (auto* store = dynamic_cast<JuceVelmoraLib::Lumaket*>(found->second))
        store->CloseOverlays();
}

void UIBuilder::OpenAboutBox()
{
    const auto& components = mShared.GetComponents();
    const auto found = components.find("AboutPanel");
    if (auto* about = found != components.end() ? dynamic_cast<JuceVelmoraLib::AboutPanel*>(found->second) : nullptr)
    {
        about->Show();
        return;
    }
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
                if (auto* button = inDebug ? dynamic_cast<JuceVelmoraLib::Button*>(component) : nullptr)
                    button->SetAltClickCaptured(false);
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
    if (auto* controller = dynamic_cast<JuceVelmoraLib::Debug::DebugController*>(mDebugObserver))
        controller->SetBaseView(mBaseView);
    for (const auto& [name, component] : mShared.GetComponents())
        if (component != nullptr)
        {
            component->AddListener(mDebugObserver);
            mDebugObserved.insert(component);
            // An Alt-click on a watched button picks it for the debug window instead of toggling it.
            if (auto* button = dynamic_cast<JuceVelmoraLib::Button*>(component))
                button->SetAltClickCaptured(true);
        }
}

void UIBuilder::SetComponentsObserver(ISmartComponentListener* inObserver)
{
    if (inObserver == mComponentsObserver)
        return;
    DetachObserver(mComponentsObserver, false);
    mComponentsObserver = inObserver;
    if (mComponentsObserver != nullptr)
        for (const auto& [name, component] : mShared.GetComponents())
            if (component != nullptr)
                component->AddListener(mComponentsObserver);
}

} // namespace Velmora::DeclarativeUI
