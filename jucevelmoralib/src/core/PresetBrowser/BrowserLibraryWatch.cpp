#include "jucevelmoralib/src/core/PresetBrowser/BrowserLibraryWatch.h"

#include "basictools/CLog.h"
#include "jucevelmoralib/src/core/Preset/IPresetManager.h"

#include <exception>
#include <utility>

namespace Velmora::JuceVelmoraLib {

namespace {

constexpr const char* kLogCategory = "database";

} // namespace

BrowserLibraryWatch::BrowserLibraryWatch(IPresetManager* inManager, Refresh inRefresh) noexcept
    : mManager(inManager), mRefresh(std::move(inRefresh))
{
}

void BrowserLibraryWatch::BeginCompletion()
{
    Continue(++mCompletionRun, 0);
}

void BrowserLibraryWatch::Continue(uint64_t inRun, size_t inStep)
{
    // A newer completion refreshes everything again.
    if (inRun != mCompletionRun)
        return;
    if (!mRefresh(inStep))
        return;
    RunLater([this, inRun, inStep] { Continue(inRun, inStep + 1); });
}

void BrowserLibraryWatch::RunLater(std::function<void()> inStep)
{
    if (mManager == nullptr || !mManager->PostsToMessageThread())
    {
        inStep();
        return;
    }
    // Behind what is queued already: a host call's hand-over comes before the step.
    mManager->Post(
        [alive = std::weak_ptr<int>(mAlive), step = std::move(inStep)]
        {
            if (alive.lock() == nullptr)
                return;
            try
            {
                step();
            }
            catch (const std::exception& error)
            {
                VLOG(kLogCategory, CLog::kError, "The preset library's views could not be refreshed: ", error.what());
            }
        });
}

} // namespace Velmora::JuceVelmoraLib
