#include "jucevelmoralib/src/Preset/IPresetManager.h"

#include "jucevelmoralib/src/PresetBrowser/PresetBrowserController.h"

#include "basictools/CException.h"

#include <stdexcept>
#include <thread>

namespace Velmora::JuceVelmoraLib {

namespace {

IPresetManager::ThreadCheck ConstructingThreadCheck()
{
    return [thread = std::this_thread::get_id()] { return std::this_thread::get_id() == thread; };
}

} // namespace

IPresetManager::IPresetManager(Poster inPoster, ThreadCheck inIsMessageThread)
    : mPoster(std::move(inPoster)),
      mIsMessageThread(inIsMessageThread ? std::move(inIsMessageThread) : ConstructingThreadCheck())
{
}

IPresetManager::~IPresetManager()
{
    // The browser controller may still ask the manager while it goes: it leaves first.
    mPresetBrowserController.reset();
    mPresetParamWrapper.reset();
}

void IPresetManager::AddListener(IListener* inListener)
{
    if (inListener != nullptr)
        mListeners.insert(inListener);
}

void IPresetManager::RemoveListener(IListener* inListener)
{
    mListeners.erase(inListener);
}

std::vector<IPresetManager::IListener*> IPresetManager::ListenerSnapshot() const
{
    return {mListeners.begin(), mListeners.end()};
}

void IPresetManager::Post(Task inTask)
{
    if (!mPoster)
    {
        inTask();
        return;
    }
    mPoster([alive = std::weak_ptr<int>(mAlive), task = std::move(inTask)] {
        if (alive.lock())
            task();
    });
}

void IPresetManager::NotifyListeners(int inEvent)
{
    if (IsOnMessageThread() || !mPoster)
        Dispatch(inEvent);
    else
        Post([this, inEvent] { Dispatch(inEvent); });
}

void IPresetManager::Dispatch(int inEvent)
{
    if (inEvent < kEventPresetPartChanged || inEvent > kEventPresetManagerChanged)
        return;
    for (IListener* listener : ListenerSnapshot())
    {
        if (!IsListening(listener))
            continue;
        switch (inEvent)
        {
        case kEventPresetManagerChanged:
            listener->OnPresetManagerChanged();
            break;
        case kEventCurrentPresetChanged:
            listener->OnCurrentPresetChanged();
            break;
        default:
            listener->OnPresetPartChanged(mNotifiedPresetId, mNotifiedSlot, mNotifiedPart);
            break;
        }
    }
}

void IPresetManager::NotifyCurrentPresetChanged()
{
    for (IListener* listener : ListenerSnapshot())
        if (IsListening(listener))
            listener->OnCurrentPresetChanged();
}

void IPresetManager::MarkCurrentPresetModified(int inSlot)
{
    mPresetModified.store(true);
    // The identity and the listeners belong to the message thread: the rest happens there.
    if (!IsOnMessageThread() && mPoster)
    {
        Post([this, inSlot] { MarkCurrentPresetModified(inSlot); });
        return;
    }
    if (mListeners.empty())
        return;
    mNotifiedPresetId = mCurrentPresetId;
    mNotifiedSlot = inSlot;
    mNotifiedPart = -1;
    Dispatch(kEventPresetPartChanged);
}

void IPresetManager::MarkCurrentPresetModified(int32_t /*inParamId*/, int inPart, int /*inChild*/)
{
    MarkCurrentPresetModified(inPart);
}

void IPresetManager::OnParameterChanged(uint32_t /*inParamId*/, int inSlot, uint64_t /*inDescriptorFlags*/)
{
    MarkCurrentPresetModified(inSlot);
}

void IPresetManager::SetPresetModified(bool inModified)
{
    mPresetModified.store(inModified);
}

void IPresetManager::SetPresetParamWrapper(std::unique_ptr<IPresetParamWrapper> inWrapper)
{
    mPresetParamWrapper = std::move(inWrapper);
}

void IPresetManager::EnsurePresetParamWrapper() const
{
    if (!mPresetParamWrapper)
        VELMORA_THROW("You need to define a mPresetParamWrapper to use this function ");
}

void IPresetManager::SetPresetBrowserController(std::unique_ptr<PresetBrowserController> inController)
{
    mPresetBrowserController = std::move(inController);
}

PresetBrowserController* IPresetManager::GetPresetBrowserController() const
{
    if (!mPresetBrowserController)
        throw std::runtime_error("The preset Browser Controller hasn't been created yet");
    return mPresetBrowserController.get();
}

void IPresetManager::SetCurrentPresetId(const PresetDataId& inId, int32_t inInstrumentKey)
{
    mCurrentPresetId = inId;
    mCurrentPresetId.mInstrumentKey = inInstrumentKey;
}

} // namespace Velmora::JuceVelmoraLib
