#pragma once

#include "Samples/FilePathIndexer.h"
#include "Samples/SampleExportHelper.h"

#include "Params/IActionController.h"
#include "Params/ISamplesManager.h"
#include "actions/IParamAction.h"

#include <rapidxml/rapidxml.hpp>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Velmora::DeclarativeUI {
class BasicShared;
}

namespace Velmora::WrapperLib {

// Whether content of the instrument may declare a samples manager.
bool UsesSamples(uint32_t inInstrumentId) noexcept;

// The factory samples folder of an instrument: GetSamplesFolder of its name with its major version.
std::string FactorySamplesFolderOf(uint32_t inInstrumentId);

// The samples folder of that name: the program-data folder + "/Velmora/Samples/" + name, or, when
// that is missing, empty or unreadable, the installation folder + "/data/samples/" + name if that
// exists. Logs where the samples are ("description", info).
std::string GetSamplesFolder(const std::string& inName);
// The same over given program-data and installation folders.
std::string GetSamplesFolder(const std::string& inName, const std::string& inProgramData,
                             const std::string& inInstallation);

// Keeps the sample parameters of a slot (each a stored AudioSample, a path relative to one of the
// instrument's sample folders or a whole path) and their processor path parameters (the absolute
// path the engine loads) in step, checks the files and tells its listeners each sample's status.
// Built from the "samplesmanager" node of the slot's actions file. Message thread only.
class SamplesManager : public ISamplesManager, public IParamAction
{
public:
    using NameResolver = std::function<ParamId(const std::string&)>;

    struct Setup
    {
        uint32_t mInstrumentId = 0;
        std::string mFactorySamplesFolder;
    };

    friend std::unique_ptr<SamplesManager> CreateSamplesManager(const rapidxml::xml_node<>* inNode,
                                                                const NameResolver& inResolve,
                                                                IActionController* inController,
                                                                DeclarativeUI::BasicShared& ioShared, Setup inSetup);

    ~SamplesManager() override;

    bool AddSamplesFolder(const std::string& inFolder, int32_t& outIndex);
    SampleStatus ResolveSamplePath(const AudioSample& inSample, std::string& outPath) const override;
    bool SetSamplesFolder(int32_t inIndex, const std::string& inFolder);
    SampleStatus ApplyAudioSample(const AudioSample& inSample, ParamId inSampleParam, bool inStoreRecord,
                                  std::string& outPath);
    SampleStatus SetSamplePath(const std::string& inPath, ParamId inSampleParam, bool inAlsoProcessor) override;
    SampleStatus SetProcessorPath(const std::string& inPath, ParamId inParam);
    AudioSample GetAudioSample(ParamId inSampleParam) const override;
    const std::vector<ParamId>& GetSampleParameters() const noexcept override { return mSampleParams; }
    const std::vector<ParamId>& GetProcessorPathParameters() const noexcept { return mProcessorParams; }
    const FilePathIndexer& GetIndexer() const noexcept { return mIndexer; }
    int32_t GetUserFolderIndex() const noexcept { return mUserFolderIndex; }

    // Resolves and applies every sample again, logs the missing ones and tells the listeners.
    void CheckAllSamples();
    // Resolves every sample and tells the listeners; writes and logs nothing.
    void RefreshAllSamples();
    SampleExportHelper GetSampleExportHelper() const;

    void ParamChanged(ParamId inId, const ParamValue& inValue, ParamChangeSource inSource) override;

    // ISamplesManager
    std::string GetFactorySamplesFolder() const override { return mFactorySamplesFolder; }
    std::vector<std::string> GetSampleRoots() const override;
    std::vector<std::string> GetSampleExtensions() const override { return mExtensions; }

private:
    SamplesManager(IActionController& ioController, Setup inSetup, SampleExportHelper::NodeOptions inOptions);

    int FindSampleIndex(ParamId inId) const;
    void WriteParam(ParamId inId, std::string_view inBytes, ParamChangeSource inSource);
    void WriteParam(ParamId inId, std::string_view inBytes) { WriteParam(inId, inBytes, mSourceId); }
    void TellListeners(ParamId inId, SampleStatus inStatus, const std::string& inPath);
    void LogMissing(SampleStatus inStatus, const std::string& inPath) const;
    // Applies the stored record of the parameter and tells the listeners.
    void CheckSample(ParamId inId);

    IActionController& mController;
    ParamChangeSource mSourceId = 0;
    FilePathIndexer mIndexer;
    std::vector<ParamId> mSampleParams;
    std::vector<ParamId> mProcessorParams;
    std::vector<std::string> mExtensions;
    std::vector<std::string> mExportSubfolders;
    std::vector<std::string> mIgnoredExportExtensions;
    std::vector<std::string> mIgnoredExportFolders;
    bool mFullInAppExport = false;
    std::string mFactorySamplesFolder;
    int32_t mUserFolderIndex = -1;
    uint32_t mInstrumentId = 0;
    bool mBusy = false;
};

// The creator of a "samplesmanager" node: reads the node and registers the manager with the
// controller; throws CException (or std::runtime_error without a preset browser controller) as the
// node or controller require.
std::unique_ptr<SamplesManager> CreateSamplesManager(const rapidxml::xml_node<>* inNode,
                                                     const SamplesManager::NameResolver& inResolve,
                                                     IActionController* inController,
                                                     DeclarativeUI::BasicShared& ioShared,
                                                     SamplesManager::Setup inSetup);

} // namespace Velmora::WrapperLib
