#pragma once

#include "Params/ParamData.h"
#include "Params/ParamId.h"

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
    // The status every sample operation reports.
    enum SampleStatus : unsigned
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
        virtual void SampleChanged(int inSlotId, unsigned inStatus, const std::string& inPath) = 0;
        // The manager goes away.
        virtual void SamplesManagerDeleted(ISamplesManager* inManager) = 0;
        virtual void SamplesManagerReplaced(ISamplesManager* inOld, ISamplesManager* inReplacement) = 0;
    };

    // The record that names one sample.
    using AudioSample = WrapperLib::ParamData;
    static AudioSample EmptyAudioSample() noexcept { return AudioSample("", -1, -1); }

    // Tells every listener, in address order, that the manager goes away.
    virtual ~ISamplesManager();

    // A copy of the factory samples folder the manager was created with.
    virtual std::string GetFactorySamplesFolder() const = 0;
    // The folders sample files may be copied into (the factory and user sample folders).
    virtual std::vector<std::string> GetSampleRoots() const { return {GetFactorySamplesFolder()}; }
    // Points a sample parameter at a new file (and its processor path parameter too when asked);
    // the sample's new load status.
    virtual SampleStatus SetSamplePath(const std::string& inPath, ParamId inSampleParam, bool inAlsoProcessor) = 0;
    virtual const std::vector<ParamId>& GetSampleParameters() const = 0;
    // Extensions with their dot (".wav").
    virtual std::vector<std::string> GetSampleExtensions() const = 0;
    // The record a sample parameter stores (the empty record for an id that is not one).
    virtual AudioSample GetAudioSample(ParamId inSampleParam) const = 0;
    // The file a record names, and the status of that look-up.
    virtual SampleStatus ResolveSamplePath(const AudioSample& inSample, std::string& outPath) const = 0;

    void AddListener(IListener* inListener) { mListeners.insert(inListener); }
    void RemoveListener(IListener* inListener) { mListeners.erase(inListener); }
    const std::set<IListener*>& GetListeners() const noexcept { return mListeners; }

    // The record in the portable binary archive stored as a sample parameter's data (presets and
    // states keep these bytes): the archive header, then the 256 path bytes as they are, then the
    // length, the state and the folder index as portable integers. Always 290 bytes or more.
    static std::string SerializeAudioSample(const AudioSample& inData);
    // The record back. Never throws: a failure is logged ("parameters", error) and the record comes
    // back as far as it was read, the rest as in the empty record. Empty bytes give the empty record.
    // A length beyond the path buffer is clamped.
    static AudioSample DeserializeAudioSample(std::string_view inBytes);

protected:
    std::set<IListener*> mListeners;
};

// The fixed text of a load status; empty for any other value.
std::string GetSampleStatusText(unsigned inStatus);

} // namespace Velmora::WrapperLib
