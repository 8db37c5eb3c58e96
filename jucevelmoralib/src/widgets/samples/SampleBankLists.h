#pragma once

// The bank lists of both browser generations ("samplebanklist", "newsamplebanklist"): the factory
// banks below "Factory", the user banks below "User" with the default user bank created when
// missing, or (second generation) the user's own folders of "folder_explorer_path.xml". The owner
// is told which bank was chosen and which the user confirmed to delete; it does the deleting.
// Message thread only.

#include "jucevelmoralib/src/widgets/samples/NewSampleBrowserList.h"
#include "jucevelmoralib/src/widgets/samples/SampleBrowserList.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Velmora::JuceVelmoraLib {

// The interface both generations' owners implement.
class SampleBankListOwner
{
public:
    virtual void OnBankSelected(const std::string& inBank, bool inFactory) = 0;
    virtual void RemoveBank(const std::string& inBank) = 0;
    virtual void EnterSampleList() = 0;

protected:
    ~SampleBankListOwner() = default;
};

// The banks a bank list shows: the factory ones, then the user ones with the default user bank
// first among them.
struct BankEntry
{
    std::string mName;
    bool mFactory = false;
    bool mDefaultUserBank = false;
};

struct BankListSettings
{
    std::string mDefaultUserBank;
    std::string mBankSubfolder;
    std::vector<std::string> mIgnoredBanks;
    // "ignore-banks" (split at each comma, not trimmed) and "sample-type".
    void Read(const rapidxml::xml_node<>& inNode, DeclarativeUI::SShared& ioShared, SampleListCore& ioList);
    std::vector<BankEntry> ListBanks(const std::string& inRoot, bool inFactory, bool inUser,
                                     const std::string& inAdditionalElement) const;
    std::string DeleteMessage(const std::string& inBank, const std::string& inType, const char* inBeforeQuestion) const;
    // Right enters the owner's sample list, up and down step (inStep with "down"); false for
    // another key.
    static bool HandleKey(const juce::KeyPress& inKey, SampleBankListOwner* inOwner,
                          const std::function<void(bool)>& inStep);
};

class SampleBankList : public SampleBrowserList, public BankListSettings
{
public:
    using Owner = SampleBankListOwner;

    explicit SampleBankList(const std::string& inName) : SampleBrowserList(inName) {}

    // The creator of "samplebanklist".
    static std::unique_ptr<SampleBankList> Create(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                                  DeclarativeUI::SShared& ioShared);

    int LayoutItems() override;
    void FillItems(bool inFactory, bool inExtraEntry) override;
    void DeleteItem(const std::string& inBank) override;
    void SelectItem(SampleBrowserItem* inItem) override;
    std::string GetDeleteMessage(const std::string& inBank) const override;
    bool keyPressed(const juce::KeyPress& inKey) override;
    void PaintBackground(juce::Graphics&) override {}

    Owner* mOwner = nullptr;
    bool mShowFactoryBanks = true;
    bool mShowUserBanks = true;
};

class NewSampleBankList : public NewSampleBrowserList, public BankListSettings
{
public:
    using Owner = SampleBankListOwner;

    NewSampleBankList(const std::string& inName, DeclarativeUI::SShared& ioShared)
        : NewSampleBrowserList(inName, ioShared)
    {
    }

    // The creator of "newsamplebanklist".
    static std::unique_ptr<NewSampleBankList> Create(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                                     DeclarativeUI::SShared& ioShared);

    void SelectByName(const std::string& inName, bool inCue) override;
    int LayoutItems() override;
    void FillItems(bool inFactory, bool inExtraEntry) override;
    void DeleteItem(const std::string& inBank) override;
    void ActivateItem(NewSampleBrowserItem* inItem, bool inLoad) override;
    std::string GetDeleteMessage(const std::string& inBank) const override;
    void OnItemRemoving(SampleItemBase* inItem) override;
    bool keyPressed(const juce::KeyPress& inKey) override;

    Owner* mOwner = nullptr;
    NewSampleBrowserItem* mCurrentItem = nullptr;
    bool mShowBanks = true;
};

// Re-activates the cued row (the first when none): the second generation's lists share it.
void ReselectCurrent(NewSampleBrowserList& ioList, bool inLoad);

} // namespace Velmora::JuceVelmoraLib
