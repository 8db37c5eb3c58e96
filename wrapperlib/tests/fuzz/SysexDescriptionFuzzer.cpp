// Random screen descriptions through the SysEx screen builder. What it accepts must be a tree that
// keeps its promises: every named component hangs under the root, titles are unique, and drawing,
// the refresh timers and the hardware events run on it without harm.

#include "FuzzCheck.h"

#include "ControllerTestSupport.h"

#include "Midi/Controllers/MidiControllerBrowser.h"
#include "Midi/Controllers/SysexShared.h"
#include "Midi/Controllers/SysexUIBuilder.h"
#include "Midi/OutputHWManager.h"

#include "basictools/CLog.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <string>

using namespace Velmora;
using namespace Velmora::WrapperLib;
using Velmora::Fuzz::Check;

namespace {

class FuzzBrowser final : public MidiControllerBrowser
{
public:
    using MidiControllerBrowser::MidiControllerBrowser;
    int64_t GetState() const override { return mState; }
    void SetState(int64_t inState, bool) override
    {
        const int64_t old = mState;
        mState = inState;
        ChangeState(old, inState, false);
    }
    int64_t GetStatesCount() const override { return 4; }

private:
    int64_t mState = 0;
};

struct Fixture
{
    Fixture()
    {
        CLog::GetInstance().SetEnabled(false);
        host.AddDisplay(64);
        host.mDescription.mName = "Fuzz Keys";
        SysexUIBuilder::RegisterComponent("sv3_browser", [](const SysexUIBuilder::XmlNode&, const std::string& inTitle,
                                                            SysexShared& ioShared) {
            return std::make_unique<FuzzBrowser>(inTitle, *ioShared.mManager);
        });
    }
    Testing::ManualControllerClock clock;
    Testing::FakeHardwareHost host;
};

bool HangsUnder(const SysexComponent* inComponent, const SysexComponent* inRoot)
{
    for (const SysexComponent* c = inComponent; c != nullptr; c = c->GetParent())
        if (c == inRoot)
            return true;
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* inData, size_t inSize)
{
    static Fixture* fixture = new Fixture;
    OutputHWManager manager(&fixture->host);
    auto root = std::make_unique<SysexComponent>("Fuzz Keys");
    SysexShared shared(&manager, &fixture->host, root.get());
    const bool built = SysexUIBuilder::BuildSysexBrowserFromXML(std::string(reinterpret_cast<const char*>(inData), inSize),
                                                                "fuzz-generated.xml", shared);
    if (built)
    {
        std::set<const SysexComponent*> seen;
        for (const auto& [title, component] : shared.mComponents)
        {
            Check(component->GetTitle() == title);
            Check(HangsUnder(component, root.get()));
            Check(seen.insert(component).second);
        }
        root->Display(true);
        fixture->clock.Advance(100);
        if (MidiControllerBrowser* browser = manager.GetBrowser())
        {
            browser->mLoadedPresetName("fuzz");
            browser->mStateChanged(1);
            Check(browser->UndoState() || browser->GetState() != 0);
        }
    }
    // The tree goes before the context that names its parts.
    root.reset();
    return 0;
}
