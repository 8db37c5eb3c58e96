#pragma once

// "newsamplebrowser", the second-generation sample browser: an ordinary component with the bank
// list (factory and user banks), the user folder list and the sample list of the shown bank. It
// follows its sample-path parameters (titles starting "sample-path"), a "cue-sample-path" and a
// "current-sample" selector, loads and cues samples, steps across banks, imports into user banks
// and keeps the user's folders in "folder_explorer_path.xml". Message thread only.

#include "jucevelmoralib/src/core/DeclarativeUI/SlotTable.h"
#include "jucevelmoralib/src/declarative/IViewControlled.h"
#include "jucevelmoralib/src/widgets/samples/SampleBankLists.h"
#include "jucevelmoralib/src/widgets/samples/SampleImport.h"

#include <juce_events/juce_events.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Velmora::JuceVelmoraLib {

class IMessagePopup;

class NewSampleBrowserMessage : public juce::Message
{
public:
    explicit NewSampleBrowserMessage(int32_t inKind) : mKind(inKind) {}
    int32_t mKind;
};

class NewSampleBrowser : public DeclarativeUI::SmartComponent,
                         public DeclarativeUI::ISmartComponentListener,
                         public DeclarativeUI::IViewControlled,
                         public NewSampleBankList::Owner,
                         public NewSampleList::Owner,
                         public juce::MessageListener
{
public:
    static constexpr uint32_t kNone = 0xFFFFFFFFu;

    using Settings = SampleBrowserSettings;
    // The roles the parameter titles give, as read from the node.
    struct Roles
    {
        std::vector<uint32_t> mSamplePaths;
        uint32_t mCue = kNone;
        uint32_t mSelector = kNone;
        static Roles FromTitles(const std::vector<uint32_t>& inIds, const std::vector<std::string>& inTitles);
    };

    NewSampleBrowser(const std::string& inName, DeclarativeUI::IParameterControllerGenerator* inGenerator,
                     const std::vector<uint32_t>& inParamIds, Roles inRoles, Settings inSettings);
    ~NewSampleBrowser() override;

    // The creator of "newsamplebrowser".
    static std::unique_ptr<NewSampleBrowser> Create(const rapidxml::xml_node<>& inNode, const std::string& inName,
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
    void OnParamChanged(uint32_t inParamId) override { UpdateFromParam(inParamId); }
    void UpdateFromParam(uint32_t inParamId);
    // The close button hides the browser, the import buttons ask for a navigator.
    void OnChildClicked(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent);
    void OnChildDeleted(DeclarativeUI::SmartComponent* inComponent);
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent) override
    {
        OnChildClicked(inComponent, inEvent);
    }
    void onSmartComponentDeleted(DeclarativeUI::SmartComponent* inComponent) override { OnChildDeleted(inComponent); }
    void handleMessage(const juce::Message& inMessage) override;

    // NewSampleBankList::Owner
    void OnBankSelected(const std::string& inBank, bool inFactory) override { SelectBank(inBank, inFactory); }
    void RemoveBank(const std::string& inBank) override;
    void EnterSampleList() override;
    // NewSampleList::Owner
    void FocusBankList() override;
    void OnSampleSelected(const std::string& inPath, bool inNoneItem, int64_t inDepth) override;
    void OnSampleCued(const std::string& inPath, int64_t inDepth) override;
    void DeleteSample(const std::string& inPath) override;
    void OnSampleValidated(const std::string& inPath) override;

    void Refresh(bool inForceBanks, bool inForceSamples, bool inReloadSamples, bool inSelectCue);
    // Shows the bank of that side: its folder ("Factory" or "User", then the bank subfolder) and its samples.
    void SelectBank(const std::string& inBank, bool inFactory);
    void SwitchBankList(bool inFactory, const std::string& inBank);
    void ViewFactoryBankList(int inView);
    void Step(int inDelta, bool inLoaded, bool inCursor);
    void AddSample(const std::string& inPath, bool inRefresh, bool inLoad);
    void AddSamples(const std::string& inText);
    void AddMultipleSamples(const std::string& inText);
    void AddFolder(const std::string& inPath, bool inRefresh);
    void LoadInSampleRoot(const std::string& inText);
    void ShowLoadingFailed(const std::string& inReason);

    uint32_t CurrentSamplePathParam();
    const Settings& GetSettings() const noexcept { return mSettings; }
    const std::string& GetLoadedFolder() const noexcept { return mLoadedFolder; }
    const std::string& GetLoadedBank() const noexcept { return mLoadedBank; }
    const std::string& GetLoadedSamplePath() const noexcept { return mLoadedSamplePath; }
    const std::string& GetCueSamplePath() const noexcept { return mCueSamplePath; }
    const std::string& GetShownFolder() const noexcept { return mShownFolder; }
    const std::string& GetShownBank() const noexcept { return mShownBank; }
    bool IsUserFolderMode() const noexcept { return mUserFolderMode; }
    NewSampleBankList* GetCurrentBankList() const noexcept { return mCurrentBankList; }
    NewSampleBankList* GetFactoryBankList() const noexcept { return mFactoryBankList; }
    NewSampleBankList* GetUserBankList() const noexcept { return mUserBankList; }
    NewSampleList* GetSampleList() const noexcept { return mSampleList; }

private:
    // Slots, registered when a connection first asks for them.
    void AddFolderSlot(const std::string& inText);
    void AddSampleSlot(const std::string& inText);
    void LoadPrevious();
    void LoadNext();
    void LoadingFailed();
    void CloseBrowser();
    void ClearSelection();

    static const DeclarativeUI::SlotRow<NewSampleBrowser> kSlots[];

    std::string Suffix() const;
    std::string Folder(bool inFactory) const { return (inFactory ? "Factory" : "User") + Suffix(); }
    // Activates and selects a row of a list; false when the index is outside it.
    static bool Choose(NewSampleBrowserList& ioList, int64_t inIndex, bool inLoaded);
    std::vector<std::string> DeletionRoots() const;

    bool mNoSelector = true;
    int mNbSamples = 0;
    Settings mSettings;
    std::string mLoadedFolder;
    std::string mLoadedBank;
    std::string mLoadedSamplePath;
    std::string mCueSamplePath;
    std::string mShownFolder;
    std::string mShownBank;
    bool mShownBankIsFactory = false;
    NewSampleBankList* mCurrentBankList = nullptr;
    NewSampleList* mSampleList = nullptr;
    NewSampleBankList* mFactoryBankList = nullptr;
    NewSampleBankList* mUserBankList = nullptr;
    SampleBrowserButtons mButtons;
    IMessagePopup* mMessagePopup = nullptr;
    bool mUpdatingFromSelector = false;
    bool mSwitchingBankList = false;
    uint32_t mSelectorParam = kNone;
    // Sorted ascending.
    std::vector<uint32_t> mSamplePathParams;
    bool mHasCue = false;
    uint32_t mCueParam = kNone;
    bool mUserFolderMode = false;
    uint64_t mSampleDepth = 0;
    BrowserSignals mSignals;
};

} // namespace Velmora::JuceVelmoraLib
