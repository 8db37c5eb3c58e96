#pragma once

// "file_navigator": opens the file choosers for a panel (one file, several files, a folder), keeps
// the folder of the last choice in a data parameter and publishes the result through signals.
// Choosers are asynchronous (declarative/AsyncModal): an opener's true or false, whether it took a
// result, reaches its completion after the signals.

#include "jucevelmoralib/src/core/DeclarativeUI/SlotTable.h"
#include "jucevelmoralib/src/declarative/AsyncModal.h"
#include "jucevelmoralib/src/declarative/IViewControlled.h"
#include "jucevelmoralib/src/declarative/SmartComponent.h"

#include "basictools/InputLimits.h"

#include <boost/signals2.hpp>
#include <juce_core/juce_core.h>
#include <rapidxml/rapidxml.hpp>

#include <functional>
#include <memory>
#include <string>

namespace Velmora::DeclarativeUI {
class SShared;
}

namespace Velmora::JuceVelmoraLib {

class FileNavigator : public DeclarativeUI::SmartComponent,
                      public DeclarativeUI::IViewControlled,
                      public DeclarativeUI::ISmartComponentListener
{
public:
    // The folder block's size; a folder may fill it, without a terminating zero.
    static constexpr size_t kFolderBlockSize = InputLimits::kTextBlockBytes;

    FileNavigator(const std::string& inName, const std::string& inWildcard,
                  DeclarativeUI::IParameterControllerGenerator* inGenerator, uint32_t inParamId);

    static std::unique_ptr<FileNavigator> Create(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                                 DeclarativeUI::SShared& ioShared);

    void OnParamChanged(uint32_t inParamId) override { UpdateViewFromModel(inParamId); }
    void UpdateViewFromModel(uint32_t inParamId);
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent&) override;
    virtual void OpenFileBrowser(bool inNotify, ResultDone inDone = {});
    virtual void OpenMultiFileBrowser(bool inNotify, ResultDone inDone = {});
    virtual void OpenFolderBrowser(bool inNotify, ResultDone inDone = {});
    void InitAfterBuild() override;

    juce::File GetStartFolder() const { return mUseDefaultPath ? mDefaultFolder : mCurrentFolder; }
    const juce::File& GetDefaultFolder() const noexcept { return mDefaultFolder; }
    const juce::File& GetCurrentFolder() const noexcept { return mCurrentFolder; }
    const std::string& GetSelectedPath() const noexcept { return mSelectedPath; }
    const std::string& GetFolderTitle() const noexcept { return mFolderTitle; }
    const std::string& GetFileTitle() const noexcept { return mFileTitle; }

private:
    // Slots.
    void OpenFileBrowserSlot();
    void OpenMultiFileBrowserSlot();
    void OpenFolderBrowserSlot();
    void UseDefaultPath(int inValue);

    static const DeclarativeUI::SlotRow<FileNavigator> kSlots[];

    // The parent folder of the chosen path into the bound parameter.
    void StoreFolder(const juce::File& inChosen);
    void OpenSingle(bool inFolder, bool inNotify, ResultDone inDone);
    bool TakeSingle(const juce::Array<juce::File>& inResults, bool inFolder, bool inNotify);
    bool TakeMultiple(const juce::Array<juce::File>& inResults, bool inNotify);

    DeclarativeUI::SmartComponent* mSelector = nullptr;
    std::string mSelectorName;
    std::string mFileTitle = "Please select a file to load...";
    std::string mMultiFileTitle = "Please select one or multiple files to load...";
    std::string mFolderTitle = "Please select a folder to load...";
    juce::File mDefaultFolder = juce::File::getSpecialLocation(juce::File::userHomeDirectory);
    juce::File mCurrentFolder = juce::File::getSpecialLocation(juce::File::userHomeDirectory);
    std::string mWildcard = "*";
    std::string mSelectedPath;
    boost::signals2::signal<void(const std::string&)> mFileChanged;
    boost::signals2::signal<void(const std::string&)> mMultiFileChanged;
    boost::signals2::signal<void(const std::string&)> mFolderChanged;
    boost::signals2::signal<void()> mFileChangedVoid;
    bool mUseDefaultPath = false;
};

} // namespace Velmora::JuceVelmoraLib
