#include "jucevelmoralib/src/widgets/samples/SampleFolders.h"

#include "jucevelmoralib/src/core/Preset/PresetManager.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetNameRules.h"
#include "jucevelmoralib/src/text/JuceText.h"

#include "basictools/CLog.h"
#include "basictools/PathRules.h"
#include "basictools/SafeInput.h"
#include "basictools/stlutils/utils.h"
#include "basictools/xml_tools.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <iomanip>
#include <sstream>

namespace Velmora::JuceVelmoraLib::SampleFolders {

namespace fs = std::filesystem;

namespace {

fs::file_status StatusOf(const fs::path& inPath) noexcept
{
    std::error_code ignored;
    return fs::status(inPath, ignored);
}

// Calls inVisit for every entry of the folder; stops at the first error, which it leaves in
// ioError. The entry answers its type from the listing itself unless it is a link, which it follows.
template <class Visit> void ForEachEntry(const std::string& inFolder, std::error_code& ioError, Visit&& inVisit)
{
    fs::directory_iterator entry(inFolder, ioError);
    const fs::directory_iterator end;
    while (!ioError && entry != end)
    {
        inVisit(*entry);
        entry.increment(ioError);
    }
}

bool IsFolderEntry(const fs::directory_entry& inEntry) noexcept
{
    std::error_code ignored;
    return inEntry.is_directory(ignored);
}

bool IsBelow(const fs::path& inPath, const fs::path& inRoot)
{
    const std::string path = inPath.lexically_normal().generic_string();
    std::string root = inRoot.lexically_normal().generic_string();
    while (root.size() > 1 && root.back() == '/')
        root.pop_back();
    return root.size() > 1 && path.size() > root.size() + 1 && path.compare(0, root.size(), root) == 0 &&
           path[root.size()] == '/';
}

std::optional<bool>& SoundDesignOverride()
{
    static std::optional<bool> sOverride;
    return sOverride;
}

void LogCorrupt()
{
    VLOG("internal", CLog::kError, "Cannot parse ", kUserFolderListName, " file. File is corupted.");
}

rapidxml::xml_node<>* RootOf(const xml_tools::XmlDocumentHolder& inDocument)
{
    return inDocument.GetDocument().first_node("rootnode");
}

// The entries: the first "folderpath" child and every element after it.
template <class Visit> void ForEachEntryNode(rapidxml::xml_node<>& inRoot, Visit&& inVisit)
{
    for (rapidxml::xml_node<>* node = inRoot.first_node("folderpath"); node != nullptr; node = node->next_sibling())
        if (node->type() == rapidxml::node_element)
            inVisit(*node);
}

std::optional<std::string> PathOf(const rapidxml::xml_node<>& inEntry)
{
    const auto* path = inEntry.first_attribute("path");
    if (path == nullptr)
        return std::nullopt;
    return std::string(xml_tools::ValueOf(*path));
}

std::vector<std::string> FoldersOf(rapidxml::xml_node<>& inRoot)
{
    std::vector<std::string> folders;
    ForEachEntryNode(inRoot,
                     [&](const rapidxml::xml_node<>& inEntry)
                     {
                         const auto path = PathOf(inEntry);
                         if (!path)
                             VLOG("internal", CLog::kWarning, "An entry of ", kUserFolderListName,
                                  " without path is skipped.");
                         else if (!IsAcceptableUserFolder(*path))
                             VLOG("internal", CLog::kWarning, "An entry of ", kUserFolderListName,
                                  " that is not an absolute folder path is skipped.");
                         else
                             folders.push_back(*path);
                     });
    return folders;
}

} // namespace

std::vector<std::string> ExtensionsFromWildcard(std::string_view inWildcard)
{
    std::string text(inWildcard);
    text.erase(std::remove(text.begin(), text.end(), '*'), text.end());
    text = ToLowerCopy(text);
    std::vector<std::string> pieces;
    size_t start = 0;
    for (;;)
    {
        const size_t end = text.find(';', start);
        pieces.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return pieces;
}

bool HasAcceptedExtension(const fs::path& inPath, const std::vector<std::string>& inExtensions)
{
    // Boost.Filesystem's extension: a file named ".wav" has it.
    const std::string extension = ToLowerCopy(PathRules::Extension(inPath.string()));
    return std::find(inExtensions.begin(), inExtensions.end(), extension) != inExtensions.end();
}

std::vector<std::string> ListSampleFiles(const std::string& inFolder, const std::vector<std::string>& inExtensions,
                                         std::error_code& ioError)
{
    std::vector<std::string> files;
    ForEachEntry(inFolder, ioError,
                 [&](const fs::directory_entry& inEntry)
                 {
                     std::error_code ignored;
                     // The extension first: it needs no look at the disk.
                     if (HasAcceptedExtension(inEntry.path(), inExtensions) && inEntry.is_regular_file(ignored))
                         files.push_back(inEntry.path().string());
                 });
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<std::string> ListSubFolders(const std::string& inFolder, std::error_code& ioError)
{
    std::vector<std::string> folders;
    ForEachEntry(inFolder, ioError,
                 [&](const fs::directory_entry& inEntry)
                 {
                     if (IsFolderEntry(inEntry))
                         folders.push_back(inEntry.path().string());
                 });
    std::sort(folders.begin(), folders.end());
    return folders;
}

std::vector<std::string> ListBankNames(const std::string& inFolder, const std::vector<std::string>& inIgnored,
                                       std::error_code& ioError)
{
    std::vector<std::string> names;
    ForEachEntry(inFolder, ioError,
                 [&](const fs::directory_entry& inEntry)
                 {
                     std::string name = inEntry.path().filename().string();
                     if (IsFolderEntry(inEntry) &&
                         std::find(inIgnored.begin(), inIgnored.end(), name) == inIgnored.end())
                         names.push_back(std::move(name));
                 });
    std::sort(names.begin(), names.end());
    return names;
}

bool ListOrLog(const std::string& inFolder, const std::function<void()>& inSetFolder)
{
    try
    {
        inSetFolder();
        return true;
    }
    catch (const fs::filesystem_error& inError)
    {
        VLOG("sample", CLog::kError, "Cannot list ", QuotedPath(inFolder), ": ", inError.code().message());
        return false;
    }
}

bool Exists(const fs::path& inPath) noexcept
{
    return !inPath.empty() && fs::exists(StatusOf(inPath));
}

bool IsFolder(const fs::path& inPath) noexcept
{
    return !inPath.empty() && fs::is_directory(StatusOf(inPath));
}

bool IsRegularFile(const fs::path& inPath) noexcept
{
    return !inPath.empty() && fs::is_regular_file(StatusOf(inPath));
}

std::string FreeFileName(const fs::path& inFolder, const std::string& inFileName)
{
    const std::string stem = PathRules::Stem(inFileName);
    const std::string extension = PathRules::Extension(inFileName);
    std::string candidate = inFileName;
    for (int n = 1; Exists(inFolder / candidate); ++n)
        candidate = stem + "(" + std::to_string(n) + ")" + extension;
    return candidate;
}

fs::path FreeFolderPath(const fs::path& inPath)
{
    fs::path candidate = inPath;
    for (int n = 1; Exists(candidate); ++n)
        candidate = fs::path(inPath.string() + "(" + std::to_string(n) + ")");
    return candidate;
}

bool CopyWithoutOverwrite(const fs::path& inSource, const fs::path& inTarget, std::error_code& outError)
{
    outError.clear();
    return fs::copy_file(inSource, inTarget, fs::copy_options::none, outError) && !outError;
}

bool IsSoundDesignMode()
{
    if (SoundDesignOverride())
        return *SoundDesignOverride();
    const auto modes = PresetManager::GetSpecialModeFromMarkerFiles(PresetManager::GetMarkerFolder());
    return (modes.mWord & PresetManager::kSoundDesignModeBit) != 0;
}

void SetSoundDesignModeForTests(std::optional<bool> inMode)
{
    SoundDesignOverride() = inMode;
}

bool DeleteSampleFile(const std::string& inPath, const std::vector<std::string>& inRoots)
{
    if (inPath.empty() || inPath.find('\0') != std::string::npos || !IsRegularFile(inPath))
        return false;
    std::error_code error;
    const fs::path canonical = fs::weakly_canonical(inPath, error);
    if (error)
        return false;
    const bool inside = std::any_of(inRoots.begin(), inRoots.end(),
                                    [&](const std::string& inRoot)
                                    {
                                        std::error_code rootError;
                                        const fs::path root = fs::weakly_canonical(inRoot, rootError);
                                        return !inRoot.empty() && !rootError && IsBelow(canonical, root);
                                    });
    if (!inside)
    {
        VLOG("sample", CLog::kError, "Refused to delete ", QuotedPath(inPath), ": not inside the sample folders.");
        return false;
    }
    return fs::remove(inPath, error) && !error;
}

std::string DeleteBankFolder(const std::string& inRoot, const std::string& inName)
{
    const std::optional<juce::File> folder = ToJuceFile(inRoot);
    if (inRoot.empty() || !folder || !IsValidUtf8(inName) || !IsSafePathElement(inName))
    {
        VLOG("sample", CLog::kError, "Refused to delete the bank ", QuotedPath(inName), ".");
        return {};
    }
    const juce::File bank = folder->getChildFile(ToJuceText(inName));
    if (bank.getFullPathName().isEmpty() || !bank.isDirectory() || !bank.deleteRecursively(false))
        return {};
    return bank.getFullPathName().toStdString();
}

bool IsAcceptableUserFolder(std::string_view inPath) noexcept
{
    return !inPath.empty() && inPath.front() == '/' && inPath.find('\0') == std::string_view::npos;
}

UserFolderList::UserFolderList(const std::string& inSampleRoot)
    : mPath(inSampleRoot + "/" + std::string(kUserFolderListName))
{
    // Only a clear "not found" is no list: a check that failed (a folder closed for a moment) says
    // nothing of the folders the file holds, and a list started afresh would be saved over them.
    if (IsClearlyAbsent(mPath))
        return;
    // One the system cannot even size is not read either, so that it is never saved over.
    std::error_code error;
    static_cast<void>(fs::file_size(mPath, error));
    if (error)
    {
        mState = State::kCorrupt;
        LogCorrupt();
        return;
    }
    std::string text = ReadFileToString(mPath);
    if (text.empty())
    {
        mState = State::kEmpty;
        return;
    }
    try
    {
        auto document = std::make_unique<xml_tools::XmlDocumentHolder>();
        document->Parse(std::move(text), mPath);
        if (RootOf(*document) == nullptr)
            throw std::runtime_error("no root");
        mDocument = std::move(document);
        mState = State::kRead;
    }
    catch (const std::exception&)
    {
        mState = State::kCorrupt;
        LogCorrupt();
    }
}

UserFolderList::~UserFolderList() = default;

std::vector<std::string> UserFolderList::GetFolders() const
{
    if (mState != State::kRead)
        return {};
    return FoldersOf(*RootOf(*mDocument));
}

bool UserFolderList::Add(const std::string& inFolder)
{
    if (mState == State::kEmpty || mState == State::kCorrupt || !IsAcceptableUserFolder(inFolder))
        return false;
    if (mState == State::kMissing)
    {
        auto document = std::make_unique<xml_tools::XmlDocumentHolder>();
        if (xml_tools::CreateDocument(&document->GetDocument()) == nullptr)
        {
            VLOG("internal", CLog::kError, "Error on creating ", kUserFolderListName, " file.");
            return false;
        }
        mDocument = std::move(document);
        mState = State::kRead;
    }
    auto& root = *RootOf(*mDocument);
    bool listed = false;
    ForEachEntryNode(root,
                     [&](const rapidxml::xml_node<>& inEntry) { listed = listed || PathOf(inEntry) == inFolder; });
    if (listed)
        return false;
    auto& document = mDocument->GetDocument();
    auto* entry = document.allocate_node(rapidxml::node_element, xml_tools::AllocateString(document, "folderpath"));
    xml_tools::AddAttribute(document, *entry, "path", inFolder);
    root.append_node(entry);
    return Save();
}

bool UserFolderList::Remove(const std::string& inFolder)
{
    if (mState != State::kRead)
        return false;
    auto& root = *RootOf(*mDocument);
    rapidxml::xml_node<>* found = nullptr;
    ForEachEntryNode(root,
                     [&](rapidxml::xml_node<>& inEntry)
                     {
                         if (found == nullptr && PathOf(inEntry) == inFolder)
                             found = &inEntry;
                     });
    if (found == nullptr)
        return false;
    root.remove_node(found);
    // Not saved, the folder is still listed: the caller must not announce it gone.
    return Save();
}

bool UserFolderList::Save()
{
    if (xml_tools::SaveDocument(mPath, &mDocument->GetDocument()))
        return true;
    VLOG("internal", CLog::kError, "Cannot write ", kUserFolderListName, " file.");
    return false;
}

bool UserFolderList::ParseFolders(const std::string& inText, std::vector<std::string>& outFolders)
{
    outFolders.clear();
    if (inText.empty())
        return true;
    try
    {
        xml_tools::XmlDocumentHolder document;
        document.Parse(inText, kUserFolderListName);
        auto* root = RootOf(document);
        if (root == nullptr)
            return false;
        outFolders = FoldersOf(*root);
        return true;
    }
    catch (const std::exception&)
    {
        return false;
    }
}

} // namespace Velmora::JuceVelmoraLib::SampleFolders
