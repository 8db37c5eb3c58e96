#pragma once

// Shared components holding the decoded audio of sample slots for the waveform widgets. Each slot
// follows a data parameter holding a sample file's path ("sample-path-1", "sample-path-2", ...):
// a change reads the file and tells the slot's listeners. The swappable memory keeps only the slot
// a "selected-slot" parameter chooses. Message thread only: the editor's OpenGL walk reads the
// buffers under the message thread's lock.

#include "jucevelmoralib/src/core/DeclarativeUI/Signals.h"
#include "jucevelmoralib/src/core/Samples/SampleOverview.h"
#include "jucevelmoralib/src/core/Samples/SndfileWrapper.h"
#include "jucevelmoralib/src/declarative/IViewControlled.h"
#include "jucevelmoralib/src/declarative/SharedObjects.h"

#include <boost/signals2/signal.hpp>
#include <rapidxml/rapidxml.hpp>

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace Velmora::DeclarativeUI {
class SShared;
}

namespace Velmora::JuceVelmoraLib {

class MessagePopup;

struct SampleData
{
    int32_t mChannelCount = 0; // 0 empty, 1 mono, 2 stereo
    float mSampleRate = 44100.0f;
    uint64_t mFrameCount = 0;
    std::vector<float> mFirst;
    std::vector<float> mSecond;
    MinMaxOverview mFirstOverview;
    MinMaxOverview mSecondOverview;
};

class MultiSampleMemory : public DeclarativeUI::IViewControlled,
                          public DeclarativeUI::Signals,
                          public DeclarativeUI::ISampleMemory
{
public:
    // Told when a slot's content changed; registers itself with the memory for its slot (-1: all).
    class Listener
    {
    public:
        Listener(MultiSampleMemory* inMemory, int64_t inSlot);
        virtual ~Listener();
        Listener(const Listener&) = delete;
        Listener& operator=(const Listener&) = delete;

        virtual void OnSampleChanged(int64_t inSlot) = 0;
        virtual void OnMemoryDestroyed() {}

        MultiSampleMemory* GetMemory() const noexcept { return mMemory; }
        int64_t GetListenedSlot() const noexcept { return mListenedSlot; }

    protected:
        friend class MultiSampleMemory;
        int64_t mListenedSlot;
        MultiSampleMemory* mMemory;
    };

    struct Settings
    {
        std::string mName;
        int32_t mMemoryIndex = 0;
        uint64_t mMaxDurationMs = 60000;
        std::vector<uint32_t> mSamplePathIds;
        std::vector<uint32_t> mAllParamIds;
        uint32_t mSelectedSlotId = kNoParamId;
    };

    MultiSampleMemory(DeclarativeUI::IParameterControllerGenerator* inGenerator, Settings inSettings,
                      DeclarativeUI::SShared* inShared);
    ~MultiSampleMemory() override;

    // The creator of "multi_sample_memory" and "swappable_sample_memory".
    static std::unique_ptr<MultiSampleMemory> Create(const rapidxml::xml_node<>& inNode, DeclarativeUI::SShared& ioShared);
    // The sample-path parameters of a node's entries: titled "sample-path-1", "sample-path-2", ... in turn.
    static std::vector<uint32_t> SamplePathIds(const std::vector<uint32_t>& inIds, const std::vector<std::string>& inTitles);

    int32_t GetMemoryIndex() const override { return mSettings.mMemoryIndex; }
    const std::string& GetName() const noexcept { return mSettings.mName; }
    uint64_t GetSlotCount() const noexcept { return mSettings.mSamplePathIds.size(); }
    uint64_t GetMaxDurationMs() const noexcept { return mSettings.mMaxDurationMs; }

    virtual const SampleData* GetSampleData(uint64_t inSlot) const;
    virtual bool IsSlotEmpty(uint64_t inSlot) const;
    std::string GetSamplePath(uint64_t inSlot) const;
    virtual bool LoadSlot(uint64_t inSlot, const std::string& inPath);
    virtual bool ClearSlot(uint64_t inSlot);
    virtual bool LoadSampleFile(const std::string& inPath, SampleData& outData, std::string& outError, uint64_t inSlot);
    static SampleData MakeEmptySampleData() { return {}; }

    void AddListener(Listener* inListener, int64_t inSlot);
    void RemoveListener(Listener* inListener, int64_t inSlot);
    void OnParamChanged(uint32_t inParamId) override;

    // The error popup's message (tests override it to see what the user is told).
    virtual void ShowError(const std::string& inMessage);

protected:
    void NotifyListeners(uint64_t inSlot);

    Settings mSettings;
    std::vector<std::set<Listener*>> mListeners;
    // Every listener constructed on this memory, registered for a slot or not.
    std::set<Listener*> mAttached;
    std::vector<SampleData> mSamples;
    std::vector<std::string> mPaths;
    SndfileWrapper mFile;
    DeclarativeUI::SShared* mShared;
    MessagePopup* mErrorPopup = nullptr;
    boost::signals2::signal<void(int, int)> mHasSampleInSlot;
};

class SwappableSampleMemory : public MultiSampleMemory
{
public:
    SwappableSampleMemory(DeclarativeUI::IParameterControllerGenerator* inGenerator, Settings inSettings,
                          DeclarativeUI::SShared* inShared);

    const SampleData* GetSampleData(uint64_t inSlot) const override;
    bool IsSlotEmpty(uint64_t inSlot) const override;
    bool LoadSlot(uint64_t inSlot, const std::string& inPath) override;
    bool ClearSlot(uint64_t inSlot) override;
    void OnParamChanged(uint32_t inParamId) override;
    uint64_t GetSelectedSlot() const noexcept { return mSelectedSlot; }

private:
    uint64_t mSelectedSlot = 0;
};

} // namespace Velmora::JuceVelmoraLib
