#pragma once

// What both sample browser generations do on disk: the sample index of a folder (not recursive,
// links followed, byte order, lower-cased extensions), bank folders, free "(n)" names for copies
// that never overwrite, the user folder list file "folder_explorer_path.xml", and deletions that
// stay inside the sample folders. Listing errors come back as error codes, never as exceptions.
// Message thread only.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace Velmora::xml_tools {
class XmlDocumentHolder;
}

namespace Velmora::JuceVelmoraLib::SampleFolders {

inline constexpr std::string_view kUserFolderListName = "folder_explorer_path.xml";
// The longest sample path the browsers write into a parameter.
inline constexpr size_t kMaxSamplePathBytes = 256;

// "*.wav;*.AIF" -> ".wav", ".aif": every "*" removed, lower-cased, split at ";" (empty pieces kept).
std::vector<std::string> ExtensionsFromWildcard(std::string_view inWildcard);
// The path's extension (with its dot) lower-cased is one of the list; no extension matches "".
bool HasAcceptedExtension(const std::filesystem::path& inPath, const std::vector<std::string>& inExtensions);

// The regular files (links followed) of the folder with an accepted extension, full paths in byte
// order. On a listing error ioError is set and what was listed so far is returned.
std::vector<std::string> ListSampleFiles(const std::string& inFolder, const std::vector<std::string>& inExtensions,
                                         std::error_code& ioError);
// The sub-folders (links followed) of the folder, as full paths in byte order.
std::vector<std::string> ListSubFolders(const std::string& inFolder, std::error_code& ioError);
// The names of the bank folders of a folder, those equal to an ignored name left out, byte order.
std::vector<std::string> ListBankNames(const std::string& inFolder, const std::vector<std::string>& inIgnored,
                                       std::error_code& ioError);

// Runs a list's SetFolder for the browser that owns it. The fill throws the file-system error of a
// folder that cannot be listed; it is logged here as "Cannot list" in "sample" and goes no further,
// because every refresh runs inside a click, a slot or a parameter change of the message loop.
// False when it was logged.
bool ListOrLog(const std::string& inFolder, const std::function<void()>& inSetFolder);

// Whether anything exists at the path (links followed); errors count as nothing.
bool Exists(const std::filesystem::path& inPath) noexcept;
bool IsFolder(const std::filesystem::path& inPath) noexcept;
bool IsRegularFile(const std::filesystem::path& inPath) noexcept;

// The first of name, stem(1)ext, stem(2)ext ... that names nothing in the folder.
std::string FreeFileName(const std::filesystem::path& inFolder, const std::string& inFileName);
// The first of path, path(1), path(2) ... that names nothing.
std::filesystem::path FreeFolderPath(const std::filesystem::path& inPath);
// Copies a file, failing when the target exists.
bool CopyWithoutOverwrite(const std::filesystem::path& inSource, const std::filesystem::path& inTarget,
                          std::error_code& outError);

// Whether the sound-designer mode is on (the marker files); tests set the answer.
bool IsSoundDesignMode();
void SetSoundDesignModeForTests(std::optional<bool> inMode);

// A regular file whose weakly canonical path lies below one of the roots; deleted (a link itself,
// never its target). False, with nothing deleted, otherwise.
bool DeleteSampleFile(const std::string& inPath, const std::vector<std::string>& inRoots);
// The folder named by one safe path component below the root, deleted with its content; a linked
// folder loses its link only. The deleted folder's path, or empty when nothing was deleted.
std::string DeleteBankFolder(const std::string& inRoot, const std::string& inName);

// An entry the user folder list may hold: an absolute path without NUL.
bool IsAcceptableUserFolder(std::string_view inPath) noexcept;

// The user folder list file of a sample root, read once and kept so that entries the browser does
// not know survive a rewrite.
class UserFolderList
{
public:
    enum class State
    {
        kMissing,
        kEmpty,
        kRead,
        kCorrupt,
    };

    // Reads the file; a corrupt one (unparsable, too long, no "rootnode") logs the "Cannot parse"
    // line in "internal".
    explicit UserFolderList(const std::string& inSampleRoot);
    ~UserFolderList();

    State GetState() const noexcept { return mState; }
    const std::string& GetFilePath() const noexcept { return mPath; }
    // The "path" of the first "folderpath" element and every following sibling; an entry without
    // a path, or one that is not absolute, is skipped and logged.
    std::vector<std::string> GetFolders() const;
    // Appends an entry (a new document when the file is missing) and saves; false when the path is
    // listed already, the file is empty or corrupt, or it cannot be written.
    bool Add(const std::string& inFolder);
    // Removes the first entry with that path and saves; false when there is none or it cannot be
    // written.
    bool Remove(const std::string& inFolder);

    // The reader alone, for the fuzz target: the folders of a file's text; false when corrupt.
    static bool ParseFolders(const std::string& inText, std::vector<std::string>& outFolders);

private:
    bool Save();

    std::string mPath;
    State mState = State::kMissing;
    std::unique_ptr<xml_tools::XmlDocumentHolder> mDocument;
};

} // namespace Velmora::JuceVelmoraLib::SampleFolders
