#include "jucevelmoralib/src/widgets/status/FileNavigator.h"

#include "jucevelmoralib/src/declarative/AttributeTable.h"
#include "jucevelmoralib/src/declarative/IParameterController.h"
#include "jucevelmoralib/src/declarative/ParametersAttributes.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/text/JuceText.h"
#include "jucevelmoralib/src/widgets/status/ParamTextDisplay.h"

#include "basictools/CLog.h"
#include "basictools/SafeInput.h"
#include "basictools/platform/HostInfo.h"

#include <array>
#include <cstring>

namespace Velmora::JuceVelmoraLib {

const DeclarativeUI::SlotRow<FileNavigator> FileNavigator::kSlots[] = {
    {"OpenFileBrowser", &FileNavigator::OpenFileBrowserSlot},
    {"OpenMultiFileBrowser", &FileNavigator::OpenMultiFileBrowserSlot},
    {"OpenFolderBrowser", &FileNavigator::OpenFolderBrowserSlot},
    {"UseDefaultPath", &FileNavigator::UseDefaultPath},
};

FileNavigator::FileNavigator(const std::string& inName, const std::string& inWildcard,
                             DeclarativeUI::IParameterControllerGenerator* inGenerator, uint32_t inParamId)
    : SmartComponent(inName),
      IViewControlled(inGenerator, inParamId == kNoParamId ? std::vector<uint32_t>{} : std::vector<uint32_t>{inParamId},
                      this),
      ISmartComponentListener(inName),
      mWildcard(inWildcard)
{
    RegisterSignal("FileChanged", DeclarativeUI::e_void_string, &mFileChanged);
    RegisterSignal("MultiFileChanged", DeclarativeUI::e_void_string, &mMultiFileChanged);
    RegisterSignal("FolderChanged", DeclarativeUI::e_void_string, &mFolderChanged);
    RegisterSignal("FileChangedVoid", DeclarativeUI::e_void_void, &mFileChangedVoid);
    DeclarativeUI::RegisterSlots(*this, kSlots);
}

// ---- Slots ----

void FileNavigator::OpenFileBrowserSlot()
{
    OpenFileBrowser(true);
}

void FileNavigator::OpenMultiFileBrowserSlot()
{
    OpenMultiFileBrowser(true);
}

void FileNavigator::OpenFolderBrowserSlot()
{
    OpenFolderBrowser(true);
}

void FileNavigator::UseDefaultPath(int inValue)
{
    mUseDefaultPath = inValue > 0;
}

std::unique_ptr<FileNavigator> FileNavigator::Create(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                                     DeclarativeUI::SShared& ioShared)
{
    // The node's own attributes only.
    const AttributeReader own(&inNode, ioShared, false);
    uint32_t paramId = kNoParamId;
    if (own.Has("param"))
        paramId = DeclarativeUI::ReadParametersAttributes(inNode, inName, ioShared, "param").mParamId;
    auto navigator = std::make_unique<FileNavigator>(inName, own.Has("wildcard") ? own.Raw("wildcard") : "*",
                                                     ioShared.GetParameterControllerGenerator(), paramId);
    if (std::string programData; GetSystemFolder(0, programData))
        ioShared.GetStringConstants()["__PROGRAM_DATA__"] = programData;
    for (const auto* path = inNode.first_attribute("default-path"); path != nullptr;
         path = path->next_attribute("default-path"))
    {
        // Every "default-path" of the node in turn, which the reader's one look-up cannot give. A relative text names a
        // folder below the working folder; a text the toolkit cannot name is passed over.
        const std::string text = ioShared.BasicShared::SubstituteConstants(path->value());
        if (text.empty() || !IsValidUtf8(text))
            continue;
        const juce::String name = ToJuceText(text);
        const juce::File folder = juce::File::isAbsolutePath(name)
                                      ? juce::File(name)
                                      : juce::File::getCurrentWorkingDirectory().getChildFile(name);
        if (folder.exists())
        {
            navigator->mDefaultFolder = folder;
            break;
        }
    }
    using F = FileNavigator;
    constexpr AttributeRowFlags kKeep = AttributeRowFlags::KeepWhenAbsent;
    static const AttributeTable<F> table{
        {"file-navigator-title", &F::mFileTitle, AttributeParse::Text, "", kKeep},
        {"multifile-navigator-title", &F::mMultiFileTitle, AttributeParse::Text, "", kKeep},
        {"folder-navigator-title", &F::mFolderTitle, AttributeParse::Text, "", kKeep},
        {"selector-name", &F::mSelectorName, AttributeParse::Text, "", kKeep},
    };
    table.Read(own, *navigator);
    return navigator;
}

void FileNavigator::InitAfterBuild()
{
    mSelector = GetChild(mSelectorName, false);
    if (mSelector != nullptr)
        mSelector->AddListener(this);
}

void FileNavigator::onSmartComponentClicked(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent&)
{
    if (inComponent != nullptr && inComponent == mSelector)
        OpenFileBrowser(true);
}

void FileNavigator::UpdateViewFromModel(uint32_t inParamId)
{
    if (inParamId == kNoParamId || GetParamSlots().empty())
        return;
    DeclarativeUI::IParameterController& controller = GetParamController();
    const std::string text = controller.IsDataParam() ? DataParamText(controller) : controller.GetStringValue();
    // A folder the toolkit cannot name leaves the current one.
    if (const std::optional<juce::File> folder = ToJuceFile(text); !text.empty() && folder)
        mCurrentFolder = *folder;
}

void FileNavigator::StoreFolder(const juce::File& inChosen)
{
    const uint32_t id = GetParamIdFromIdx(0);
    if (id == kNoParamId)
        return;
    const std::string path = inChosen.getFullPathName().toStdString();
    const size_t separator = path.find_last_of('/');
    const std::string folder = separator == std::string::npos ? std::string() : path.substr(0, separator);
    // Readers stop at the first zero or at the block's end, so a folder may fill the block; a longer
    // one cut short would name another folder.
    if (folder.size() > kFolderBlockSize)
    {
        VLOG("gui", CLog::kError,
             InputLimits::LimitRefusal("FileNavigator " + getName().toStdString() + ": folder path bytes",
                                       folder.size(), kFolderBlockSize),
             ": ", folder);
        return;
    }
    std::array<char, kFolderBlockSize> block{};
    std::memcpy(block.data(), folder.data(), folder.size());
    GetParamController(id).SetDataValue(block.data(), block.size(), true);
}

bool FileNavigator::TakeSingle(const juce::Array<juce::File>& inResults, bool inFolder, bool inNotify)
{
    if (inResults.isEmpty())
        return false;
    const juce::File chosen = inResults.getFirst();
    StoreFolder(chosen);
    const std::string path = chosen.getFullPathName().toStdString();
    if (path.empty())
        mSelectedPath.clear();
    const bool fits = inFolder ? chosen.isDirectory() : chosen.existsAsFile();
    if (!fits)
        return false;
    mSelectedPath = path;
    if (inNotify)
    {
        (inFolder ? mFolderChanged : mFileChanged)(path);
        mFileChangedVoid();
    }
    return true;
}

bool FileNavigator::TakeMultiple(const juce::Array<juce::File>& inResults, bool inNotify)
{
    if (inResults.isEmpty())
        return false;
    if (!GetParamSlots().empty())
        StoreFolder(inResults.getFirst());
    std::string text;
    for (const juce::File& file : inResults)
    {
        if (file.isDirectory())
            return false;
        text += file.getFullPathName().toStdString() + ";";
    }
    if (inNotify)
    {
        mMultiFileChanged(text);
        mFileChangedVoid();
    }
    return true;
}

void FileNavigator::OpenFileBrowser(bool inNotify, ResultDone inDone)
{
    OpenSingle(false, inNotify, std::move(inDone));
}

void FileNavigator::OpenFolderBrowser(bool inNotify, ResultDone inDone)
{
    OpenSingle(true, inNotify, std::move(inDone));
}

void FileNavigator::OpenSingle(bool inFolder, bool inNotify, ResultDone inDone)
{
    const int what =
        inFolder ? juce::FileBrowserComponent::canSelectDirectories : juce::FileBrowserComponent::canSelectFiles;
    FileChooserRequest request{inFolder ? mFolderTitle : mFileTitle, GetStartFolder(), mWildcard,
                               juce::FileBrowserComponent::openMode | what};
    juce::Component::SafePointer<juce::Component> self(this);
    LaunchFileChooser(
        request,
        [this, self, inFolder, inNotify, done = std::move(inDone)](const juce::Array<juce::File>& inResults)
        {
            if (self != nullptr)
                Deliver(done, TakeSingle(inResults, inFolder, inNotify));
        });
}

void FileNavigator::OpenMultiFileBrowser(bool inNotify, ResultDone inDone)
{
    FileChooserRequest request{mMultiFileTitle, GetStartFolder(), mWildcard,
                               juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles |
                                   juce::FileBrowserComponent::canSelectMultipleItems};
    juce::Component::SafePointer<juce::Component> self(this);
    LaunchFileChooser(request,
                      [this, self, inNotify, done = std::move(inDone)](const juce::Array<juce::File>& inResults)
                      {
                          if (self != nullptr)
                              Deliver(done, TakeMultiple(inResults, inNotify));
                      });
}

} // namespace Velmora::JuceVelmoraLib
