#pragma once

// The sample loader ("sampleloader"): a button whose slots hand a chosen file to the samples
// manager, which stores it in the "sample-object" parameter; it publishes the sample's name, may
// write a short name into "sample-short-name" and shows "Error" when the load failed. The checked
// load first opens the file and refuses it outside the duration bounds, telling the user in the
// shared message popup. Message thread only.

#include "jucevelmoralib/src/core/DeclarativeUI/SlotTable.h"
#include "jucevelmoralib/src/core/Samples/SndfileWrapper.h"
#include "jucevelmoralib/src/declarative/ParametersAttributes.h"
#include "jucevelmoralib/src/widgets/buttons/Button.h"

#include "wrapperlib/src/Params/ISamplesManager.h"

#include <boost/signals2/signal.hpp>

#include <cstdint>
#include <limits>
#include <memory>
#include <string>

namespace Velmora::JuceVelmoraLib {

class MessagePopup;

class ISampleLoader : public Button, public WrapperLib::ISamplesManager::IListener
{
public:
    using ISamplesManager = WrapperLib::ISamplesManager;

    // Throws "[SAMPLE LOADER] Unable to find samples manager" without a manager.
    ISampleLoader(const std::string& inName, ISamplesManager* inManager);
    ~ISampleLoader() override;

    // Opens the file and loads it when it has audio within the bounds; false (and the popup's error
    // message) otherwise. An empty path unloads without checks.
    virtual bool LoadSampleChecked(const std::string& inPath);
    virtual void LoadSample(const std::string& inPath) = 0;
    // Codes 0 and 9 are no error; any other shows "Error" and is logged.
    virtual void SetLoadResult(unsigned inCode, const std::string& inPath);
    void SamplesManagerDeleted(ISamplesManager* inManager) override;
    void SamplesManagerReplaced(ISamplesManager* inOld, ISamplesManager* inReplacement) override;

    void InitAfterAllGUILoaded(DeclarativeUI::SShared& ioShared) override;
    bool RegisterSignalImpl(const std::string& inName) override;
    bool RegisterSlotImpl(const std::string& inName) override;

    // The popup's error message (tests override it to see what the user is told).
    virtual void ShowError(const std::string& inMessage);

    ISamplesManager* GetSamplesManager() const noexcept { return mSamplesManager; }
    const std::string& GetErrorText() const noexcept { return mErrorText; }

    SndfileWrapper mProbe;
    uint64_t mMaxDurationMs = std::numeric_limits<uint64_t>::max();
    uint64_t mMinDurationMs = 0;
    MessagePopup* mMessagePopup = nullptr;
    bool mShowMessagePopup = true;

protected:
    ISamplesManager* mSamplesManager = nullptr;
    std::string mErrorText;
    boost::signals2::signal<void()> mSampleLoaded;

private:
    // Slots, registered when a connection first asks for them.
    void FileSelected(const std::string& inPath);
    void FileSelectedChecked(const std::string& inPath);
    void FileDeleted();

    static const DeclarativeUI::SlotRow<ISampleLoader> kSlots[];
};

class SampleLoader : public ISampleLoader, public DeclarativeUI::IViewControlledWithParamList
{
public:
    enum Role : size_t
    {
        kSampleObject = 0,
        kSampleShortName = 1,
    };

    SampleLoader(const std::string& inName, ISamplesManager* inManager,
                 DeclarativeUI::IParameterControllerGenerator* inGenerator,
                 const DeclarativeUI::ParamAttributesWithExpectedNames& inAttributes);

    // The node's parameters with the main one always in the "sample-object" role.
    static DeclarativeUI::ParamAttributesWithExpectedNames ReadParamAttributes(const XmlNode& inNode,
                                                                               const std::string& inName,
                                                                               DeclarativeUI::SShared& ioShared);
    // The creator of "sampleloader".
    static std::unique_ptr<SampleLoader> Create(const XmlNode& inNode, const std::string& inName,
                                                DeclarativeUI::SShared& ioShared);

    void LoadSample(const std::string& inPath) override { LoadSample(inPath, RoleId(kSampleObject)); }
    void LoadSample(const std::string& inPath, uint32_t inParamId);
    void SampleChanged(int inId, unsigned inStatus, const std::string& inPath) override;
    void UpdateFromParam(uint32_t /*inParamId*/) override {}
    void InitAfterBuild() override;
    bool RegisterSignalImpl(const std::string& inName) override;
    bool RegisterSlotImpl(const std::string& inName) override;

    // Unloads the parameter's sample when the deleted path is that sample or one of its folders
    // (compared by path component); with inFolder, the sample's folder takes its place. A relative
    // sample that no longer resolves is taken under each sample folder. A parameter with no sample
    // is unloaded again whatever the path.
    void ClearIfMatch(const std::string& inPath, bool inFolder, uint32_t inParamId);
    // The file name without folders and extension, cut or padded with zeros to the parameter's size.
    void WriteShortName(const std::string& inPath);
    static std::string ShortNameOf(const std::string& inPath, size_t inSize);

    uint32_t RoleId(Role inRole) const;

private:
    boost::signals2::signal<void(const std::string&)> mSampleNameLoaded;
    boost::signals2::signal<void(const std::string&)> mSampleNameLoadedNoExt;
};

} // namespace Velmora::JuceVelmoraLib
