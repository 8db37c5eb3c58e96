// Random screen descriptions through the SysEx screen builder. What it accepts must be a tree that
// keeps its promises: every named component hangs under the root, titles are unique, and drawing,
// the refresh timers and the hardware events run on it without harm. The bytes after the first NUL
// are a sequence of hardware events played into an accepted tree, four bytes each.

#include "FuzzCheck.h"

#include "ControllerTestSupport.h"

#include "Midi/Controllers/MidiControllerBrowser.h"
#include "Midi/Controllers/SysexShared.h"
#include "Midi/Controllers/SysexUIBuilder.h"
#include "Midi/OutputHWManager.h"

#include "basictools/CLog.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <string>

using namespace Velmora;
using namespace Velmora::WrapperLib;
using Velmora::Fuzz::Check;

namespace {

struct Fixture
{
    Fixture()
    {
        CLog::GetInstance().SetEnabled(false);
        host.AddDisplay(64);
        host.AddParam("Master Volume", 0.5f);
        host.AddParam("Arp On", 0.0f, {"Off", "On"});
        host.mDescription.mName = "Fuzz Keys";
        host.mBrowser->mPlaylists = {"Live"};
        host.mBrowser->mFilterNames[IHardwareBrowser::FilterList::kTypes] = {"Bass", "Keys"};
    }
    WrapperLib::Testing::ManualControllerClock clock;
    WrapperLib::Testing::FakeHardwareHost host;
};

bool HangsUnder(const SysexComponent* inComponent, const SysexComponent* inRoot)
{
    for (const SysexComponent* c = inComponent; c != nullptr; c = c->GetParent())
        if (c == inRoot)
            return true;
    return false;
}

// Depth first through the visible tree, as the manager offers hardware events.
bool Offer(SysexComponent& ioComponent, const ControllerEvent& inEvent)
{
    if (!ioComponent.IsVisible())
        return false;
    if (ioComponent.IsReady() && ioComponent.HandleControllerEvent(inEvent))
        return true;
    for (const auto& child : ioComponent.GetChildren())
        if (Offer(*child, inEvent))
            return true;
    return false;
}

void PlayEvents(OutputHWManager& ioManager, SysexComponent& ioRoot, WrapperLib::Testing::ManualControllerClock& ioClock,
                const uint8_t* inData, size_t inSize)
{
    static const ParamDisplayRecord kParam{true, "Cutoff", "50 %", 64};
    for (size_t at = 0; at + 4 <= inSize; at += 4)
    {
        ControllerEvent event;
        event.kind = inData[at] % 9;
        event.pressed = (inData[at + 1] & 1) != 0;
        event.buttonIndex = inData[at + 3] % 12;
        event.steps = static_cast<int8_t>(inData[at + 2]);
        event.value = static_cast<float>(inData[at + 3]) / 255.0f;
        event.paramDisplay = &kParam;
        event.splitPoint = inData[at + 2] | ((inData[at + 1] & 2) << 7);
        event.part = inData[at + 3] % 4;
        event.text = "+1";
        event.transpose = (inData[at + 1] & 4) != 0;
        event.rawValue = static_cast<int8_t>(inData[at + 2]);
        // The manager's entry points catch what the tree throws; nothing may get past them.
        ioManager.Guarded("fuzz", [&] { Offer(ioRoot, event); });
        ioManager.Guarded("fuzz", [&] { ioClock.Advance(inData[at + 1] * 4); });
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* inData, size_t inSize)
{
    static Fixture* fixture = new Fixture;
    // The host double keeps every write and call for its tests: over a run of inputs that grows the
    // harness, not the product.
    fixture->host.mWrites.clear();
    fixture->host.mCalls.clear();
    fixture->host.mHardwareTexts.clear();
    OutputHWManager manager(&fixture->host);
    auto root = std::make_unique<SysexComponent>("Fuzz Keys");
    SysexShared shared(&manager, &fixture->host, root.get());
    const std::string input(reinterpret_cast<const char*>(inData), inSize);
    const size_t split = std::min(input.find('\0'), input.size());
    const bool built = SysexUIBuilder::BuildSysexBrowserFromXML(input.substr(0, split), "fuzz-generated.xml", shared);
    if (built)
    {
        std::set<const SysexComponent*> seen;
        for (const auto& [title, component] : shared.mComponents)
        {
            Check(component->GetTitle() == title);
            Check(HangsUnder(component, root.get()));
            Check(seen.insert(component).second);
        }
        // Timers and signals run inside the manager's caught entry points in the plug-in as well.
        manager.Guarded("fuzz", [&] { root->Display(true); });
        manager.Guarded("fuzz", [&] { fixture->clock.Advance(100); });
        if (MidiControllerBrowser* browser = manager.GetBrowser())
        {
            manager.Guarded("fuzz", [&] { browser->mLoadedPresetName("fuzz"); });
            manager.Guarded("fuzz", [&] { browser->mStateChanged(1); });
            manager.Guarded("fuzz", [&] { Check(browser->UndoState() || browser->GetState() != 0); });
            if (split < input.size())
                PlayEvents(manager, *root, fixture->clock, inData + split + 1, inSize - split - 1);
        }
    }
    // The tree goes before the context that names its parts.
    root.reset();
    return 0;
}
