#pragma once

// A compact file picker ("mini_file_browser"): a combobox-like field showing the current file's name,
// whose menu lists the files of its folders and the actions open, save, save as and delete. It keeps
// the current file's full path and announces it through signals; it never writes a file's contents
// ("SaveFile" asks others to). The controlled form keeps the path and the name in two data
// parameters. Message thread only.

#include "jucevelmoralib/src/declarative/ParametersAttributes.h"
#include "jucevelmoralib/src/widgets/combobox/ComboboxView.h"

#include <boost/signals2/signal.hpp>
#include <rapidxml/rapidxml.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace Velmora::JuceVelmoraLib {

class IMessagePopup;
class TextInputPopup;

class MiniFileBrowser : public ComboboxView
{
public:
    enum Kind : int32_t
    {
        kFolder = 0,
        kSeparator = 1,
        kSave = 2,
        kSaveAs = 3,
        kDelete = 4,
        kOpen = 5,
    };
    enum Flags : int32_t
    {
        kReadOnly = 1,
        kCreateIfMissing = 2,
        kNotListed = 4,
    };
    struct Entry
    {
        int32_t mKind = kFolder;
        std::string mText;
        std::string mExtension;
        int32_t mFlags = 0;
    };
    static constexpr int kMaxNameLength = 32;

    MiniFileBrowser(const std::string& inName, std::vector<Entry> inEntries, std::vector<std::string> inExtensions,
                    DeclarativeUI::SShared& ioShared);
    ~MiniFileBrowser() override;

    // A plain browser when the node binds no parameter, else the controlled one.
    static std::unique_ptr<MiniFileBrowser> Create(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                                   DeclarativeUI::SShared& ioShared);

    void mouseDown(const juce::MouseEvent& inEvent) override;
    bool RegisterSignalImpl(const std::string& inName) override;
    bool RegisterSlotImpl(const std::string& inName) override;
    void InitAfterAllGUILoaded(DeclarativeUI::SShared& ioShared) override;
    void PaintOverlay(juce::Graphics&) override {}

    // The menu of the entries; each item's action is at its id - 1.
    juce::PopupMenu BuildMenu(std::vector<std::function<void()>>& outActions);
    void RefreshFileList();
    // A folder's files in menu order (Default first, then by path), added to the known files.
    std::vector<std::string> FillFilenames(const std::string& inFolder);
    void SetFile(const std::string& inText);
    void SetFilePath(const std::string& inPath);
    void ResetFileName();

    virtual void onSaveSelected();
    virtual void onSaveAsSelected(const std::string& inExtension);
    // The save-as popup's answer for a typed name: whether it closes.
    bool AcceptSaveAsName(const std::string& inName, const std::string& inExtension);
    virtual void SetCurrentFile(const std::string& inPath);
    virtual void onDeleteSelected();
    virtual void onOpenSelected();
    virtual void DisplayFileName(const std::string& inName);
    void ApplyCurrentFile(const std::string& inPath);

    const std::string& GetCurrentFile() const noexcept { return mCurrentFile; }
    const std::set<std::string>& GetKnownFiles() const noexcept { return mKnownFiles; }
    const std::vector<Entry>& GetEntries() const noexcept { return mEntries; }
    void SetEmptySelectionText(std::string inText) { mEmptySelectionText = std::move(inText); }
    const std::string& GetEmptySelectionText() const noexcept { return mEmptySelectionText; }

protected:
    // Whether the file lies directly in a folder entry without the read-only flag.
    bool IsInWritableFolder(const std::string& inPath) const;
    // A menu item whose action runs only while the browser still exists; its id is its action's index + 1.
    void AddMenuAction(juce::PopupMenu& ioMenu, std::vector<std::function<void()>>& ioActions,
                       const std::string& inLabel, std::function<void()> inAction);
    // The save-as entry's item: saves under a typed name with the entry's extension.
    void CreateSaveAsMenu(juce::PopupMenu& ioMenu, std::vector<std::function<void()>>& ioActions, const Entry& inEntry);
    void Emit(std::unique_ptr<boost::signals2::signal<void(const std::string&)>>& ioSignal, const std::string& inText);

    std::string mEmptySelectionText;

private:
    std::vector<Entry> mEntries;
    std::set<std::string> mKnownFiles;
    std::vector<std::string> mExtensions;
    TextInputPopup* mTextPopup = nullptr;
    IMessagePopup* mMessagePopup = nullptr;
    std::string mCurrentFile;
    std::unique_ptr<boost::signals2::signal<void(const std::string&)>> mFileNameChanged;
    std::unique_ptr<boost::signals2::signal<void(const std::string&)>> mFileNameWithExtensionChanged;
    std::unique_ptr<boost::signals2::signal<void(const std::string&)>> mFilePathChanged;
    std::unique_ptr<boost::signals2::signal<void(const std::string&)>> mSaveFile;
    DeclarativeUI::SShared& mShared;
};

class MiniFileBrowserControlled : public MiniFileBrowser, public DeclarativeUI::IViewControlledWithParamList
{
public:
    enum Role : size_t
    {
        kFilePath = 0,
        kFileName = 1,
    };

    MiniFileBrowserControlled(const std::string& inName, std::vector<Entry> inEntries,
                              std::vector<std::string> inExtensions, DeclarativeUI::SShared& ioShared,
                              const DeclarativeUI::ParamAttributesWithExpectedNames& inParams);

    void SetCurrentFile(const std::string& inPath) override;
    void DisplayFileName(const std::string& inName) override;
    void UpdateFromParam(uint32_t inParamId) override;

private:
    uint32_t IdOf(Role inRole) const { return GetParamIdList()[inRole]; }
    bool IsBound(Role inRole) const { return IdOf(inRole) != kNoParamId; }
};

} // namespace Velmora::JuceVelmoraLib
