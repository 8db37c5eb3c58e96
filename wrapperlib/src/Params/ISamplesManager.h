#pragma once

#include "Params/ParamData.h"

#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace Velmora::WrapperLib {

// The samples manager as the parameter layer and the editor see it: the payload format, the
// operations the missing-sample popup uses, and the listeners told of every slot's load status. The
// manager itself comes with the sample services. Message thread only.
class ISamplesManager
{
public:
    // A slot's load status.
    enum LoadStatus : unsigned
    {
        kSuccess = 0,
        kInternalError = 1,
        kIndexerNotFound = 2,
        kPathNotInIndexer = 3,
        kPathDoesNotExist = 4,
        kInvalidFolderFormat = 5,
        kFileNotFound = 6,
        kInvalidFileNameFormat = 7,
        kInvalidNodeDependency = 8,
        kEmptySample = 9,
        kPathTooLong = 10,
    };

    class IListener
    {
    public:
        virtual ~IListener() = default;
        virtual void OnSampleStatus(int inSlotId, unsigned inStatus, const std::string& inPath) = 0;
        // The manager goes away.
        virtual void RemoveSamplesManager(ISamplesManager* inManager) = 0;
        virtual void ReplaceSamplesManager(ISamplesManager* inOld, ISamplesManager* inReplacement) = 0;
    };

    virtual ~ISamplesManager() = default;

    // The folder the manager was created with.
    virtual const std::string& GetSamplesFolder() const = 0;
    // The folders sample files may be copied into (the factory and user sample folders).
    virtual std::vector<std::string> GetSampleRoots() const { return {GetSamplesFolder()}; }
    // Points a slot at a new file; the slot's new load status.
    virtual unsigned RelocateSample(const std::string& inNewPath, int inSlotId, bool inNotify) = 0;
    virtual std::vector<int> GetSampleSlotIds() const = 0;
    // Extensions with their dot (".wav").
    virtual std::vector<std::string> GetSampleExtensions() const = 0;
    // Reloads every slot and tells each listener each slot's status.
    virtual void RecheckAllSlots() = 0;

    void AddListener(IListener* inListener) { mListeners.insert(inListener); }
    void RemoveListener(IListener* inListener) { mListeners.erase(inListener); }
    const std::set<IListener*>& GetListeners() const noexcept { return mListeners; }

    // The payload in the portable binary form stored as an audio-sample parameter's data: the text
    // length (32 bits), the text's bytes, then the two integers (32 bits each), least significant
    // byte first.
    static std::string SerializeAudioSample(const ParamData& inData);
    // The payload back; CException for bytes that are not one whole payload.
    static ParamData DeserializeAudioSample(std::string_view inBytes);

protected:
    std::set<IListener*> mListeners;
};

} // namespace Velmora::WrapperLib
