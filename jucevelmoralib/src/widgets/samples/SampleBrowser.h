#pragma once

// "samplebrowser", the first-generation sample browser: a top-level window with a factory and an
// optional user bank list beside the sample list of the shown bank. Choosing a file writes its path
// into the current slot's sample-path data parameter, and the browser follows that parameter; it
// steps across banks, imports folders and files into user banks and deletes user banks and files.
// Message thread only.

#include "jucevelmoralib/src/core/DeclarativeUI/SlotTable.h"
#include "jucevelmoralib/src/declarative/IViewControlled.h"
#include "jucevelmoralib/src/widgets/ATopLevelComponent.h"
#include "jucevelmoralib/src/widgets/samples/SampleBankLists.h"
#include "jucevelmoralib/src/widgets/samples/SampleImport.h"

#include <boost/signals2/signal.hpp>
#include <juce_events/juce_events.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Velmora::JuceVelmoraLib {

class IMessagePopup;

class SampleBrowserMessage : public juce::Message
{
public:
    explicit SampleBrowserMessage(int32_t inKind) : mKind(inKind) {}
    int32_t mKind;
};

class SampleBrowser : public ATopLevelComponent,
                      public DeclarativeUI::IViewControlled,
                      public SampleBankList::Owner,
                      public SampleList::Owner,
                      public juce::MessageListener
{
public:
    struct Settings : SampleBrowserSettings
    {
        bool mAdditionalParameters = false;
    };

    SampleBrowser(const std::string& inName, DeclarativeUI::IParameterControllerGenerator* inGenerator,
                  const std::vector<uint32_t>& inParamIds, Settings inSettings);
    ~SampleBrowser() override;

    // The creator of "samplebrowser".
    static std::unique_ptr<SampleBrowser> Create(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                                 DeclarativeUI::SShared& ioShared);

    bool keyPressed(const juce::KeyPress& inKey) override;
    bool RegisterSignalImpl(const std::string& inName) override;
    bool RegisterSlotImpl(const std::string& inName) override;
    // Finds and sets up the lists and buttons among the children; throws when a mandatory one is missing.
    void OnChildrenBuilt();
    void InitAfterBuild() override { OnChildrenBuilt(); }
    void InitAfterAllGUILoaded(DeclarativeUI::SShared& ioShared) override;
    void Show() override;
    void Hide() override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;
    void onSmartComponentDeleted(DeclarativeUI::SmartComponent* inComponent) override;
    void OnParamChanged(uint32_t inParamId) override { UpdateFromParam(inParamId); }
    void UpdateFromParam(uint32_t inParamId);
    void handleMessage(const juce::Message& inMessage) override;

    // SampleBankList::Owner
    void OnBankSelected(const std::string& inBank, bool inFactory) override;
    void RemoveBank(const std::string& inBank) override;
    void EnterSampleList() override;
    // SampleList::Owner
    void FocusBankList() override;
    void OnSampleSelected(const std::string& inPath, int inKind) override;
    void DeleteSample(const std::string& inPath) override;
    void OnSampleValidated(const std::string& inPath) override;

    void ShowList(bool inFactory, const std::string& inBank);
    void SwitchList(bool inFactory);
    void RefreshLists(bool inForceBanks, bool inForceSamples);
    void StepSample(int inStep);
    void ImportFolder(const std::string& inSource, bool inRefresh);
    void ImportSample(const std::string& inSource, bool inRefresh, bool inLoad);
    void AddSamples(const std::string& inText);
    void AddMultipleSamples(const std::string& inText);
    void LoadInSampleRoot(const std::string& inText);
    void ShowLoadFailure(const std::string& inDetail);

    int32_t GetSampleCount() const noexcept { return mSampleCount; }
    bool IsSingle() const noexcept { return mSingle; }
    const std::string& GetCurrentListPath() const noexcept { return mCurrentListPath; }
    const std::string& GetCurrentBank() const noexcept { return mCurrentBank; }
    const std::string& GetCurrentSample() const noexcept { return mCurrentSample; }
    const std::string& GetShownListPath() const noexcept { return mShownListPath; }
    const std::string& GetShownBank() const noexcept { return mShownBank; }
    SampleBankList* GetCurrentBankList() const noexcept { return mCurrentBankList; }
    SampleBankList* GetFactoryBankList() const noexcept { return mFactoryBankList; }
    SampleBankList* GetUserBankList() const noexcept { return mUserBankList; }
    SampleList* GetSampleList() const noexcept { return mSampleList; }
    const Settings& GetSettings() const noexcept { return mSettings; }

private:
    // Slots, registered when a connection first asks for them.
    void AddFolder(const std::string& inText);
    void AddSample(const std::string& inText);
    void LoadPrevious();
    void LoadNext();
    void LoadingFailed();
    void ViewFactoryBankList(int inValue);
    void AdditionalParamTrigger(int inValue);
    void FactoryButtonClicked();

    static const DeclarativeUI::SlotRow<SampleBrowser> kSlots[];

    std::string Sub() const;
    std::string ListPath(bool inFactory) const { return (inFactory ? "Factory" : "User") + Sub(); }
    int32_t CurrentSlot();
    uint32_t CurrentSamplePathParam();
    uint32_t CurrentAdditionalParam();
    void TakeOver(uint32_t inParamId);
    void SyncShownToCurrent();
    // Selects a row of a list as a user choice would and stores its index.
    void SelectRow(SampleBrowserList& ioList, int64_t inIndex);
    void MoveBank(bool inDown, bool inInsideLoop);

    int32_t mSampleCount = 1;
    bool mSingle = true;
    Settings mSettings;
    std::string mCurrentListPath;
    std::string mCurrentBank;
    std::string mCurrentSample;
    std::string mShownListPath;
    std::string mShownBank;
    bool mFactoryShown = true;
    SampleBankList* mCurrentBankList = nullptr;
    SampleList* mSampleList = nullptr;
    SampleBankList* mFactoryBankList = nullptr;
    SampleBankList* mUserBankList = nullptr;
    SampleBrowserButtons mButtons;
    IMessagePopup* mMessagePopup = nullptr;
    bool mSlotChange = false;
    bool mListSwitchGuard = false;
    BrowserSignals mSignals;
};

} // namespace Velmora::JuceVelmoraLib
