#include "jucevelmoralib/src/widgets/MiniFileBrowser.h"

#include "jucevelmoralib/src/core/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetNameRules.h"
#include "jucevelmoralib/src/core/Utils/XMLUtils.h"
#include "jucevelmoralib/src/declarative/AsyncModal.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/text/JuceText.h"
#include "jucevelmoralib/src/widgets/SharedPopups.h"
#include "jucevelmoralib/src/widgets/WidgetAttributeReader.h"
#include "jucevelmoralib/src/widgets/dialogs/MessagePopup.h"
#include "jucevelmoralib/src/widgets/dialogs/TextInputPopup.h"

#include "Params/ISamplesManager.h"

#include "basictools/CException.h"
#include "basictools/CLog.h"
#include "basictools/Resources.h"
#include "basictools/SafeInput.h"
#include "basictools/stlutils/utils.h"
#include "basictools/xml_tools.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <system_error>

#undef VELMORA_FILE
#define VELMORA_FILE "jucevelmoralib/src/widgets/MiniFileBrowser.cpp"

namespace Velmora::JuceVelmoraLib {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kSource = VELMORA_LOCATION;

// The extension of a pattern's last element, from its last dot, lower case; "" without a dot.
std::string ExtensionOf(const std::string& inPattern)
{
    const std::string name = fs::path(inPattern).filename().string();
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : ToJuceText(name.substr(dot)).toLowerCase().toStdString();
}

std::string FileNameOf(const std::string& inPath)
{
    return fs::path(inPath).filename().string();
}

std::string StemOf(const std::string& inPath)
{
    return fs::path(inPath).stem().string();
}

bool SameFolder(const fs::path& inA, const fs::path& inB)
{
    std::error_code error;
    return fs::equivalent(inA, inB, error) && !error;
}

} // namespace

MiniFileBrowser::MiniFileBrowser(const std::string& inName, std::vector<Entry> inEntries,
                                 std::vector<std::string> inExtensions, DeclarativeUI::SShared& ioShared)
    : ComboboxView(inName), mEntries(std::move(inEntries)), mExtensions(std::move(inExtensions)), mShared(ioShared)
{
}

MiniFileBrowser::~MiniFileBrowser() = default;

std::unique_ptr<MiniFileBrowser> MiniFileBrowser::Create(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                                         DeclarativeUI::SShared& ioShared)
{
    const WidgetAttributeReader reader = WidgetAttributeReader::StyleNamedByStyle(inNode, ioShared);
    std::string samplesFolder;
    if (const auto* samples = static_cast<const WrapperLib::ISamplesManager*>(ioShared.mSamplesManager))
        samplesFolder = samples->GetFactorySamplesFolder();
    std::vector<std::string> extensions;
    for (const std::string& piece : SplitString(reader.Text("extension"), ";", SplitMode::AnyCharacter))
        extensions.push_back(ExtensionOf(piece));

    std::vector<Entry> entries;
    UIBuilderUtils::ForEachNode(
        inNode, ioShared, {},
        [&](const rapidxml::xml_node<>& inChild)
        {
            const std::string tag(xml_tools::NameOf(inChild));
            const WidgetAttributeReader child(inChild, ioShared);
            const auto text = [&](const char* inDefault) { return child.Has("text") ? child.Text("text") : inDefault; };
            Entry entry;
            if (tag == "folder")
            {
                const bool samplePath = child.Flag("is-sample-path", false);
                const std::string base = samplePath ? samplesFolder : Resources::GetInstance().GetResourcesFolder();
                XMLUtils::RequireAttribute("path", &inChild, nullptr);
                const std::string path = child.Text("path");
                const fs::path joined = fs::path(base) / path;
                // A folder of the GUI description stays below its base.
                if (fs::path(path).is_absolute() || !IsPathInside(joined, base, Containment::kBelowOrSame))
                    throw CException("MiniFileBrowser : folder path " + path + " leaves its base folder.", kSource,
                                     __LINE__);
                entry.mKind = kFolder;
                entry.mText = joined.lexically_normal().string();
                if (child.Flag("is-read-only", false))
                    entry.mFlags |= kReadOnly;
                if (child.Flag("create-if-doesnt-exist", false))
                    entry.mFlags |= kCreateIfMissing;
                if (child.Flag("dont-show-in-list", false))
                    entry.mFlags |= kNotListed;
                std::error_code error;
                const bool exists = fs::exists(joined, error);
                if (exists && !fs::is_directory(joined, error))
                    throw CException("MiniFileBrowser : folder path " + path + " is not a directory.", kSource,
                                     __LINE__);
                if (!exists && (entry.mFlags & kCreateIfMissing) == 0)
                    throw CException("MiniFileBrowser : folder path " + path +
                                         " doesn't exist. Add create-if-doesnt-exist=\"1\" to this node to force "
                                         "creating the folder at runtime.",
                                     kSource, __LINE__);
            }
            else if (tag == "separator")
                entry.mKind = kSeparator;
            else if (tag == "save")
            {
                entry.mKind = kSave;
                entry.mText = text("Save");
            }
            else if (tag == "delete")
            {
                entry.mKind = kDelete;
                entry.mText = text("Delete");
            }
            else if (tag == "open")
            {
                entry.mKind = kOpen;
                entry.mText = text("Open...");
            }
            else if (tag == "save_as")
            {
                entry.mKind = kSaveAs;
                entry.mText = text("Save as...");
                if (extensions.size() == 1)
                    entry.mExtension = extensions.front();
                else
                {
                    XMLUtils::RequireAttribute("extension", &inChild, nullptr);
                    entry.mExtension = ExtensionOf(child.Text("extension"));
                }
            }
            else if (tag == "multiple_params")
                return;
            else
                throw CException("MiniFileBrowser : invalid sub-node " + tag, kSource, __LINE__);
            entries.push_back(std::move(entry));
        });

    const DeclarativeUI::SParameterAttribute params =
        DeclarativeUI::ReadParametersAttributes(inNode, inName, ioShared, "param");
    std::unique_ptr<MiniFileBrowser> browser;
    if (params.mParamIds.empty() && params.mParamId == DeclarativeUI::IViewControlled::kNoParamId)
        browser = std::make_unique<MiniFileBrowser>(inName, std::move(entries), std::move(extensions), ioShared);
    else
    {
        DeclarativeUI::ParamAttributesWithExpectedNames roles(params, {"file-path", "file-name"});
        if (params.mParamIds.empty())
        {
            roles.mParamIds = {params.mParamId};
            roles.mParamNames = {"file-path"};
        }
        auto controlled = std::make_unique<MiniFileBrowserControlled>(inName, std::move(entries), std::move(extensions),
                                                                      ioShared, roles);
        const auto check = [&](size_t inRole, const char* inText)
        {
            const uint32_t id = controlled->GetParamIdList()[inRole];
            if (id != DeclarativeUI::IViewControlled::kNoParamId && !controlled->GetParamController(id).IsDataParam())
                throw CException(inText, kSource, __LINE__);
        };
        check(MiniFileBrowserControlled::kFilePath, "MiniFileBrowser : file path param must be a data.");
        check(MiniFileBrowserControlled::kFileName, "MiniFileBrowser : file name param must be a data.");
        browser = std::move(controlled);
    }
    browser->mEmptySelectionText = reader.Text("empty-selection-text");
    browser->ComboboxView::SetAttributes(inNode, ioShared);
    return browser;
}

bool MiniFileBrowser::RegisterSignalImpl(const std::string& inName)
{
    std::unique_ptr<boost::signals2::signal<void(const std::string&)>>* signal = nullptr;
    if (inName == "FileNameChanged")
        signal = &mFileNameChanged;
    else if (inName == "FileNameWithExtensionChanged")
        signal = &mFileNameWithExtensionChanged;
    else if (inName == "FilePathChanged")
        signal = &mFilePathChanged;
    else if (inName == "SaveFile")
        signal = &mSaveFile;
    if (signal == nullptr)
        return ComboboxView::RegisterSignalImpl(inName);
    // The registry keeps the object it was given: a signal asked for again stays the same.
    if (*signal == nullptr)
        *signal = std::make_unique<boost::signals2::signal<void(const std::string&)>>();
    RegisterSignal(inName, DeclarativeUI::e_void_string, signal->get());
    return true;
}

bool MiniFileBrowser::RegisterSlotImpl(const std::string& inName)
{
    using Text = std::function<void(const std::string&)>;
    if (inName == "SetFile")
        RegisterSlot("SetFile", DeclarativeUI::e_void_string,
                     Text([this](const std::string& inText) { SetFile(inText); }));
    else if (inName == "SetFilePath")
        RegisterSlot("SetFilePath", DeclarativeUI::e_void_string,
                     Text([this](const std::string& inPath) { SetFilePath(inPath); }));
    else if (inName == "ResetFileName")
        RegisterSlot("ResetFileName", DeclarativeUI::e_void_void, std::function<void()>([this] { ResetFileName(); }));
    else
        return ComboboxView::RegisterSlotImpl(inName);
    return true;
}

void MiniFileBrowser::InitAfterAllGUILoaded(DeclarativeUI::SShared& ioShared)
{
    ComboboxView::InitAfterAllGUILoaded(ioShared);
    const auto has = [&](int32_t inKind)
    {
        return std::any_of(mEntries.begin(), mEntries.end(),
                           [&](const Entry& inEntry) { return inEntry.mKind == inKind; });
    };
    if (has(kSaveAs))
    {
        mTextPopup = &GetRequiredComponentAs<TextInputPopup>(ioShared, "TextInputPopup");
        const bool writable = std::any_of(mEntries.begin(), mEntries.end(),
                                          [](const Entry& inEntry)
                                          { return inEntry.mKind == kFolder && (inEntry.mFlags & kReadOnly) == 0; });
        if (!writable)
            throw CException("[MiniFileBrowser] You're adding a SaveAs option but all folders are read only.", kSource,
                             __LINE__);
    }
    mMessagePopup = FindComponentAs<IMessagePopup>(ioShared, "MessagePopup");
    if (mMessagePopup == nullptr && has(kDelete))
        GetRequiredComponentAs<IMessagePopup>(ioShared, "MessagePopup");
    RefreshFileList();
}

std::vector<std::string> MiniFileBrowser::FillFilenames(const std::string& inFolder)
{
    std::vector<fs::path> files;
    std::error_code error;
    if (!fs::is_directory(inFolder, error))
        return {};
    for (fs::directory_iterator it(inFolder, error), end; !error && it != end; it.increment(error))
    {
        std::error_code kindError;
        if (!it->is_regular_file(kindError) || it->path().filename() == ".DS_Store" ||
            DropWriteTemporary(it->path().string()))
            continue;
        if (!mExtensions.empty() && std::find(mExtensions.begin(), mExtensions.end(),
                                              ExtensionOf(it->path().filename().string())) == mExtensions.end())
            continue;
        files.push_back(it->path());
    }
    std::sort(files.begin(), files.end(),
              [](const fs::path& inA, const fs::path& inB)
              {
                  const bool a = inA.stem() == "Default";
                  const bool b = inB.stem() == "Default";
                  if (a != b)
                      return a;
                  return inA.string() < inB.string();
              });
    std::vector<std::string> paths;
    for (const fs::path& file : files)
    {
        mKnownFiles.insert(file.string());
        paths.push_back(file.string());
    }
    return paths;
}

void MiniFileBrowser::RefreshFileList()
{
    mKnownFiles.clear();
    for (const Entry& entry : mEntries)
        if (entry.mKind == kFolder)
            FillFilenames(entry.mText);
}

bool MiniFileBrowser::IsInWritableFolder(const std::string& inPath) const
{
    if (inPath.empty())
        return false;
    const fs::path parent = fs::path(inPath).parent_path();
    return std::any_of(mEntries.begin(), mEntries.end(),
                       [&](const Entry& inEntry) {
                           return inEntry.mKind == kFolder && (inEntry.mFlags & kReadOnly) == 0 &&
                                  SameFolder(parent, inEntry.mText);
                       });
}

void MiniFileBrowser::AddMenuAction(juce::PopupMenu& ioMenu, std::vector<std::function<void()>>& ioActions,
                                    const std::string& inLabel, std::function<void()> inAction)
{
    juce::Component::SafePointer<MiniFileBrowser> self(this);
    ioActions.push_back(
        [self, action = std::move(inAction)]
        {
            if (self != nullptr)
                action();
        });
    ioMenu.addItem(static_cast<int>(ioActions.size()), ToJuceText(inLabel));
}

void MiniFileBrowser::CreateSaveAsMenu(juce::PopupMenu& ioMenu, std::vector<std::function<void()>>& ioActions,
                                       const Entry& inEntry)
{
    AddMenuAction(ioMenu, ioActions, inEntry.mText,
                  [this, extension = inEntry.mExtension] { onSaveAsSelected(extension); });
}

juce::PopupMenu MiniFileBrowser::BuildMenu(std::vector<std::function<void()>>& outActions)
{
    mKnownFiles.clear();
    juce::PopupMenu menu;
    const auto add = [&](const std::string& inLabel, std::function<void()> inAction)
    { AddMenuAction(menu, outActions, inLabel, std::move(inAction)); };
    for (const Entry& entry : mEntries)
        switch (entry.mKind)
        {
        case kFolder:
        {
            if ((entry.mFlags & kNotListed) != 0)
                break;
            std::error_code error;
            bool usable = fs::is_directory(entry.mText, error);
            if (!usable && !fs::exists(entry.mText, error) && (entry.mFlags & kCreateIfMissing) != 0)
                usable = fs::create_directories(entry.mText, error) && !error;
            if (!usable)
            {
                CLog::GetInstance().LogConcat("gui", CLog::kError,
                                              "[MiniFileBroswer] Trying to read in an invalid path ", entry.mText);
                break;
            }
            for (const std::string& path : FillFilenames(entry.mText))
                add(StemOf(path), [this, path] { SetCurrentFile(path); });
            break;
        }
        case kSeparator:
            menu.addSeparator();
            break;
        case kSave:
            if (!mCurrentFile.empty())
                add(entry.mText, [this] { onSaveSelected(); });
            break;
        case kSaveAs:
            CreateSaveAsMenu(menu, outActions, entry);
            break;
        case kDelete:
            if (IsInWritableFolder(mCurrentFile))
                add(entry.mText, [this] { onDeleteSelected(); });
            break;
        case kOpen:
            add(entry.mText, [this] { onOpenSelected(); });
            break;
        default:
            break;
        }
    menu.setLookAndFeel(&getLookAndFeel());
    return menu;
}

void MiniFileBrowser::mouseDown(const juce::MouseEvent& inEvent)
{
    auto actions = std::make_shared<std::vector<std::function<void()>>>();
    juce::PopupMenu menu = BuildMenu(*actions);
    juce::Component::SafePointer<MiniFileBrowser> self(this);
    PickFromMenu(std::move(menu), juce::PopupMenu::Options().withTargetComponent(this),
                 [self, actions, event = inEvent](int inId)
                 {
                     if (inId >= 1 && static_cast<size_t>(inId) <= actions->size())
                         (*actions)[static_cast<size_t>(inId - 1)]();
                     if (self != nullptr)
                         self->mouseExit(event);
                 });
}

void MiniFileBrowser::SetFile(const std::string& inText)
{
    if (inText == "prev" || inText == "next")
    {
        RefreshFileList();
        if (mKnownFiles.size() < 2)
            return;
        const auto current = mKnownFiles.find(mCurrentFile);
        if (inText == "next")
        {
            auto next = current == mKnownFiles.end() ? mKnownFiles.begin() : std::next(current);
            SetCurrentFile(next == mKnownFiles.end() ? *mKnownFiles.begin() : *next);
        }
        else
        {
            SetCurrentFile(current == mKnownFiles.end() || current == mKnownFiles.begin() ? *mKnownFiles.rbegin()
                                                                                          : *std::prev(current));
        }
        return;
    }
    if (inText.empty() || fs::path(inText).is_absolute())
        return;
    for (const Entry& entry : mEntries)
    {
        if (entry.mKind != kFolder)
            continue;
        const fs::path candidate = fs::path(entry.mText) / inText;
        // A name from a signal never reaches outside its folder.
        if (!IsPathInside(candidate, entry.mText, Containment::kBelowOrSame))
            continue;
        std::error_code error;
        if (fs::exists(candidate, error))
        {
            SetCurrentFile(candidate.lexically_normal().string());
            return;
        }
    }
}

void MiniFileBrowser::SetFilePath(const std::string& inPath)
{
    std::error_code error;
    if (!inPath.empty() && fs::exists(inPath, error))
        ApplyCurrentFile(inPath);
}

void MiniFileBrowser::ResetFileName()
{
    Emit(mFileNameWithExtensionChanged, {});
    Emit(mFileNameChanged, {});
    DisplayFileName({});
}

void MiniFileBrowser::Emit(std::unique_ptr<boost::signals2::signal<void(const std::string&)>>& ioSignal,
                           const std::string& inText)
{
    if (ioSignal != nullptr)
        (*ioSignal)(inText);
}

void MiniFileBrowser::onSaveSelected()
{
    Emit(mSaveFile, mCurrentFile);
}

void MiniFileBrowser::onSaveAsSelected(const std::string& inExtension)
{
    if (mTextPopup == nullptr)
        return;
    juce::Component::SafePointer<MiniFileBrowser> self(this);
    mTextPopup->Setup([self, inExtension](const std::string& inName)
                      { return self != nullptr && self->AcceptSaveAsName(inName, inExtension); },
                      mCurrentFile.empty() ? std::string() : StemOf(mCurrentFile), "Save As", "", kMaxNameLength);
    mTextPopup->SetMessage("");
    mTextPopup->Show();
}

bool MiniFileBrowser::AcceptSaveAsName(const std::string& inName, const std::string& inExtension)
{
    const auto folder = std::find_if(mEntries.rbegin(), mEntries.rend(),
                                     [](const Entry& inEntry)
                                     { return inEntry.mKind == kFolder && (inEntry.mFlags & kReadOnly) == 0; });
    if (inName.empty() || folder == mEntries.rend())
        return false;
    // A typed name is one file name of the folder: nothing that climbs out or names a sub-folder.
    if (GetNameValidity(inName) != 0 || !IsSafePathElement(inName) || !IsSafePathElement(inName + inExtension))
        return false;
    const fs::path path = fs::path(folder->mText) / (inName + inExtension);
    if (path.parent_path() != fs::path(folder->mText))
        return false;
    const std::string full = path.string();
    std::error_code error;
    if (fs::exists(path, error) && mMessagePopup != nullptr)
    {
        juce::Component::SafePointer<MiniFileBrowser> self(this);
        AskOkOrCancel(
            *mMessagePopup, IMessagePopup::kSaveKind,
            "File '" + inName + "' already exists. Do you want to replace it?",
            [self, full]
            {
                if (self == nullptr)
                    return;
                self->Emit(self->mSaveFile, full);
                self->SetCurrentFile(full);
            },
            "Save As");
        return true;
    }
    Emit(mSaveFile, full);
    SetCurrentFile(full);
    return true;
}

void MiniFileBrowser::onDeleteSelected()
{
    if (mMessagePopup == nullptr)
        return;
    juce::Component::SafePointer<MiniFileBrowser> self(this);
    const std::string path = mCurrentFile;
    AskOkOrCancel(*mMessagePopup, IMessagePopup::kDeleteKind, "Are you sure you want to remove this file?",
                  [self, path]
                  {
                      if (self == nullptr)
                          return;
                      // Only the file shown when asked, and only from a folder the browser may write.
                      if (self->IsInWritableFolder(path))
                      {
                          std::error_code error;
                          if (!fs::remove(path, error))
                          {
                              // A file already gone is no error to the system, but it was not removed.
                              if (!error)
                                  error = std::make_error_code(std::errc::no_such_file_or_directory);
                              CLog::GetInstance().LogConcat("MiniFileBrowser", CLog::kError, "Failed to remove file",
                                                            path, "Error code:", error.message());
                          }
                      }
                      self->ApplyCurrentFile({});
                  });
}

void MiniFileBrowser::onOpenSelected()
{
    FileChooserRequest request;
    request.mTitle = "Find a file";
    for (const std::string& extension : mExtensions)
        request.mPatterns += (request.mPatterns.empty() ? "*" : ";*") + extension;
    request.mFlags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles;
    juce::Component::SafePointer<MiniFileBrowser> self(this);
    LaunchFileChooser(request,
                      [self](const juce::Array<juce::File>& inFiles)
                      {
                          if (self != nullptr && !inFiles.isEmpty())
                              self->SetCurrentFile(inFiles.getFirst().getFullPathName().toStdString());
                      });
}

void MiniFileBrowser::SetCurrentFile(const std::string& inPath)
{
    ApplyCurrentFile(inPath);
}

void MiniFileBrowser::ApplyCurrentFile(const std::string& inPath)
{
    mCurrentFile = inPath;
    const std::string name = inPath.empty() ? std::string() : FileNameOf(inPath);
    const std::string stem = inPath.empty() ? std::string() : StemOf(inPath);
    Emit(mFilePathChanged, inPath);
    Emit(mFileNameWithExtensionChanged, name);
    Emit(mFileNameChanged, stem);
    DisplayFileName(stem);
}

void MiniFileBrowser::DisplayFileName(const std::string& inName)
{
    std::string text = inName.empty() ? mEmptySelectionText : inName;
    TruncateText(text);
}

// ---- MiniFileBrowserControlled ----

MiniFileBrowserControlled::MiniFileBrowserControlled(const std::string& inName, std::vector<Entry> inEntries,
                                                     std::vector<std::string> inExtensions,
                                                     DeclarativeUI::SShared& ioShared,
                                                     const DeclarativeUI::ParamAttributesWithExpectedNames& inParams)
    : MiniFileBrowser(inName, std::move(inEntries), std::move(inExtensions), ioShared),
      IViewControlledWithParamList(ioShared.GetParameterControllerGenerator(), inParams, this)
{
}

void MiniFileBrowserControlled::SetCurrentFile(const std::string& inPath)
{
    if (!IsBound(kFilePath))
    {
        ApplyCurrentFile(inPath);
        return;
    }
    SetDataOf(IdOf(kFilePath), inPath.data(), inPath.size(), 1);
}

void MiniFileBrowserControlled::DisplayFileName(const std::string& inName)
{
    if (!IsBound(kFileName))
    {
        MiniFileBrowser::DisplayFileName(inName);
        return;
    }
    SetTextDataOf(IdOf(kFileName), inName, 1);
}

void MiniFileBrowserControlled::UpdateFromParam(uint32_t inParamId)
{
    const auto text = [&]
    {
        const auto data = GetParamController(inParamId).GetDataValue();
        const char* bytes = static_cast<const char*>(data.mData);
        if (bytes == nullptr)
            return std::string();
        return std::string(bytes, strnlen(bytes, data.mSize));
    };
    if (IsBound(kFilePath) && inParamId == IdOf(kFilePath))
        ApplyCurrentFile(text());
    else if (IsBound(kFileName) && inParamId == IdOf(kFileName))
    {
        std::string shown = text();
        if (shown.empty())
            shown = mEmptySelectionText;
        TruncateText(shown);
    }
}

} // namespace Velmora::JuceVelmoraLib
