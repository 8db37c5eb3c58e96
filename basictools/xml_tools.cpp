#include "basictools/xml_tools.h"

#include "basictools/CException.h"
#include "basictools/CLog.h"
#include "basictools/stlutils/Numbers.h"
#include "basictools/xml_nesting.h"
#include "basictools/xml_print.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Velmora {

namespace {

// The location the checks below report, worked out when compiling: they run for every attribute read.
constexpr std::string_view kXmlToolsLocation = SourceLocationWithoutExtension(__FILE__);

constexpr std::string_view kCategory = "description";

// What names a temporary of WriteFileThroughTemporary, after its target's name.
constexpr std::string_view kTemporaryMark = ".tmp-";

// Closes a file descriptor on every path out.
class FileDescriptor
{
public:
    explicit FileDescriptor(int inFd) : mFd(inFd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor()
    {
        if (mFd >= 0)
            ::close(mFd);
    }
    int Get() const noexcept { return mFd; }
    // Closes now and tells whether the close succeeded (a late write error shows here).
    bool Close()
    {
        const int fd = mFd;
        mFd = -1;
        return ::close(fd) == 0;
    }

private:
    int mFd;
};

} // namespace

FileReadResult ReadWholeFile(const std::string& inPath, std::string& outText, int* outError)
{
    outText.clear();
    const auto fail = [&](int inError)
    {
        outText.clear();
        if (outError != nullptr)
            *outError = inError;
        return FileReadResult::kFailed;
    };
    if (outError != nullptr)
        *outError = 0;
    FileDescriptor file(::open(inPath.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.Get() < 0)
        return fail(errno);
    struct stat status
    {
    };
    if (::fstat(file.Get(), &status) != 0)
        return fail(errno);
    if (!S_ISREG(status.st_mode))
        return FileReadResult::kNotAFile;
    outText.assign(static_cast<size_t>(status.st_size), '\0');
    size_t done = 0;
    while (done < outText.size())
    {
        const ssize_t count = ::read(file.Get(), outText.data() + done, outText.size() - done);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
        {
            const int error = count == 0 ? 0 : errno;
            VLOG(kCategory, CLog::kError,
                 count == 0 ? "Unexpected end of file while reading: " : "Error reading: ", inPath);
            return fail(error);
        }
        done += static_cast<size_t>(count);
    }
    return FileReadResult::kRead;
}

bool IsClearlyAbsent(const std::string& inPath)
{
    std::error_code error;
    return inPath.empty() || std::filesystem::status(inPath, error).type() == std::filesystem::file_type::not_found;
}

bool IsEntryClearlyAbsent(const std::string& inPath, std::error_code& outError)
{
    return std::filesystem::symlink_status(inPath, outError).type() == std::filesystem::file_type::not_found;
}

std::string SetFileAside(const std::string& inPath, const std::string& inAside, std::error_code& outError)
{
    namespace fs = std::filesystem;
    std::string aside = inAside;
    fs::file_type type = fs::symlink_status(aside, outError).type();
    for (int number = 2; type != fs::file_type::not_found && type != fs::file_type::none; ++number)
    {
        aside = inAside + "." + std::to_string(number);
        type = fs::symlink_status(aside, outError).type();
    }
    // A name that could not be looked at may well be taken: nothing is moved onto it.
    if (type == fs::file_type::not_found)
    {
        outError.clear();
        fs::rename(inPath, aside, outError);
        if (!outError)
            return aside;
    }
    if (IsClearlyAbsent(inPath))
        outError.clear();
    return {};
}

FolderInTheWay ClearFolderInTheWay(const std::string& inPath, const std::string& inAside)
{
    namespace fs = std::filesystem;
    FolderInTheWay found;
    std::error_code error;
    if (inPath.empty() || !fs::is_directory(inPath, error))
        return found;
    found.mFound = true;
    // An empty folder holds nothing to keep; a link to a folder goes as a link, never its target.
    const bool link = fs::is_symlink(inPath, error);
    if (!link && fs::is_empty(inPath, error) && !error && fs::remove(inPath, found.mError))
        return found;
    found.mError.clear();
    found.mAside = SetFileAside(inPath, inAside, found.mError);
    if (found.mAside.empty() && !found.mError && !IsClearlyAbsent(inPath))
        found.mError = std::make_error_code(std::errc::directory_not_empty);
    return found;
}

std::string ReadFileToString(const std::string& inPath)
{
    std::string text;
    ReadWholeFile(inPath, text);
    return text;
}

namespace {

// Creates a new file beside the target, readable as the target is (or as the umask allows).
int CreateTemporaryBeside(const std::string& inPath, std::string& outTemporaryPath)
{
    static std::atomic<unsigned> sCounter{0};
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        outTemporaryPath =
            inPath + std::string(kTemporaryMark) + std::to_string(::getpid()) + "-" + std::to_string(sCounter++);
        const int fd = ::open(outTemporaryPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0)
        {
            struct stat target
            {
            };
            if (::stat(inPath.c_str(), &target) == 0)
                ::fchmod(fd, target.st_mode & 07777);
            return fd;
        }
        if (errno != EEXIST)
            return -1;
    }
    return -1;
}

bool WriteAll(int inFd, std::string_view inText)
{
    while (!inText.empty())
    {
        const ssize_t count = ::write(inFd, inText.data(), inText.size());
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return false;
        inText.remove_prefix(static_cast<size_t>(count));
    }
    return true;
}

// The process number of a temporary's name "<file>.tmp-<process>-<number>", when it is one.
std::optional<pid_t> WriteTemporaryProcess(std::string_view inFileName)
{
    const size_t mark = inFileName.rfind(kTemporaryMark);
    if (mark == std::string_view::npos || mark == 0)
        return std::nullopt;
    const std::string_view rest = inFileName.substr(mark + kTemporaryMark.size());
    const size_t dash = rest.find('-');
    const auto digits = [](std::string_view inText)
    { return !inText.empty() && inText.find_first_not_of("0123456789") == std::string_view::npos; };
    if (dash == std::string_view::npos || !digits(rest.substr(0, dash)) || !digits(rest.substr(dash + 1)))
        return std::nullopt;
    const std::optional<pid_t> process = WholeNumber<pid_t>::Value(rest.substr(0, dash));
    // 0 would name the caller's process group to kill().
    return process && *process > 0 ? process : std::nullopt;
}

} // namespace

bool DropWriteTemporary(const std::string& inPath)
{
    const std::optional<pid_t> process = WriteTemporaryProcess(std::filesystem::path(inPath).filename().string());
    if (!process)
        return false;
    struct stat status
    {
    };
    timespec now{};
    if (::lstat(inPath.c_str(), &status) != 0 || !S_ISREG(status.st_mode) || ::clock_gettime(CLOCK_REALTIME, &now) != 0)
        return true;
    // A write takes moments: a minute covers a slow disk's flush, and a process of another namespace
    // that kill() cannot see.
    constexpr time_t kStaleAfterItsProcess = 60;
    constexpr time_t kStaleWhatever = 60 * 60;
    const time_t age = now.tv_sec - status.st_mtim.tv_sec;
    const bool processGone = *process != ::getpid() && ::kill(*process, 0) != 0 && errno == ESRCH;
    if ((age >= kStaleAfterItsProcess && processGone) || age >= kStaleWhatever)
    {
        if (::unlink(inPath.c_str()) == 0)
            VLOG(kCategory, CLog::kWarning, "Removed ", inPath, ", left by a write that was interrupted");
        else if (errno != ENOENT)
            VLOG(kCategory, CLog::kWarning, "Cannot remove ", inPath,
                 ", left by a write that was interrupted: ", std::strerror(errno));
    }
    return true;
}

void DropStaleTemporariesOf(const std::string& inPath)
{
    const std::filesystem::path target(inPath);
    const std::string prefix = target.filename().string() + std::string(kTemporaryMark);
    std::error_code error;
    for (std::filesystem::directory_iterator entry(target.parent_path(), error), end; !error && entry != end;
         entry.increment(error))
    {
        const std::string name = entry->path().filename().string();
        // The file's own, not those of a file whose name goes on after it.
        if (name.starts_with(prefix) && name.rfind(kTemporaryMark) == prefix.size() - kTemporaryMark.size())
            DropWriteTemporary(entry->path().string());
    }
}

bool WriteFileThroughTemporary(const std::string& inPath, std::string_view inText,
                               const std::function<bool(const std::string& inTemporaryPath)>& inCheckTemporary,
                               int* outError)
{
    // The errno of the first failed step; a step that fails without one counts as an I/O error.
    int error = 0;
    const auto fail = [&error] { error = errno != 0 ? errno : EIO; };
    std::string temporaryPath;
    errno = 0;
    FileDescriptor file(CreateTemporaryBeside(inPath, temporaryPath));
    if (file.Get() < 0)
        fail();
    else
    {
        if (!WriteAll(file.Get(), inText) || ::fsync(file.Get()) != 0)
            fail();
        // A late write error shows at the close.
        if (!file.Close() && error == 0)
            fail();
        const bool accepted = error == 0 && (!inCheckTemporary || inCheckTemporary(temporaryPath));
        if (accepted && ::rename(temporaryPath.c_str(), inPath.c_str()) == 0)
            return true;
        if (accepted)
            fail();
        ::unlink(temporaryPath.c_str());
    }
    if (outError != nullptr)
        *outError = error;
    return false;
}

} // namespace Velmora

namespace Velmora::xml_tools {

namespace {

bool Matches(const rapidxml::xml_node<>& inNode, std::string_view inName)
{
    return inNode.type() == rapidxml::node_element && (inName.empty() || NameOf(inNode) == inName);
}

rapidxml::xml_node<>* FirstElementFrom(rapidxml::xml_node<>* inNode, std::string_view inName)
{
    while (inNode != nullptr && !Matches(*inNode, inName))
        inNode = inNode->next_sibling();
    return inNode;
}

} // namespace

void CheckNesting(std::string_view inText, std::string_view inPath)
{
    if (!IsXmlNestingWithin(inText))
        VELMORA_THROW("Elements nested deeper than " + std::to_string(kMaxXmlNesting) +
                      " levels in file: " + std::string(inPath));
}

void ReportParseError(const rapidxml::parse_error& inError, std::string_view inText, std::string_view inPath)
{
    constexpr size_t kMaxSnippet = 100;
    std::string_view snippet;
    const char* where = inError.where<char>();
    if (where != nullptr && where >= inText.data() && where <= inText.data() + inText.size())
    {
        snippet = inText.substr(static_cast<size_t>(where - inText.data()), kMaxSnippet);
        snippet = snippet.substr(0, snippet.find_first_of(std::string_view("\n\0", 2)));
        if (const size_t close = snippet.find('>'); close != std::string_view::npos)
            snippet = snippet.substr(0, close + 1);
    }
    std::string text = "Failed to parse file: ";
    text.append(inPath).append("\nwith message: \"").append(inError.what()).append("\"\nat location: ");
    text.append(snippet);
    VELMORA_THROW(std::move(text));
}

// Default-initialised: value-initialising would first clear the document's whole built-in pool.
XmlDocumentHolder::XmlDocumentHolder() : mParsed(std::make_unique_for_overwrite<Parsed>()) {}

XmlDocumentHolder::~XmlDocumentHolder() = default;

rapidxml::xml_node<>* XmlDocumentHolder::GetFirstElement() const noexcept
{
    return mParsed ? FirstElementFrom(mParsed->mDocument.first_node(), {}) : nullptr;
}

void CheckRequiredAttribute(const rapidxml::xml_attribute<>* inAttribute, std::string_view inFile, int inLine,
                            std::string_view inName, std::string_view inContext)
{
    if (inAttribute != nullptr)
        return;
    std::string text;
    if (!inContext.empty())
        text.append(inContext).append(": ");
    text.append("Attribute (").append(inName).append(") required not defined");
    throw CException(std::move(text), SourceLocationWithoutExtension(inFile), inLine);
}

void ThrowRequiredNode(std::string_view inFile, int inLine, std::string_view inName, std::string_view inContext)
{
    std::string text;
    if (!inContext.empty())
        text.append(inContext).append(": ");
    text.append("Node (").append(inName).append(") required not defined ");
    throw CException(std::move(text), inFile, inLine);
}

bool AttributeValueToBool(std::string_view inValue, std::string_view inNodeName, std::string_view inAttributeName)
{
    if (inValue == "0" || inValue == "false")
        return false;
    if (inValue == "1" || inValue == "true")
        return true;
    std::string text = "Invalid argument for attribute ";
    text.append(inAttributeName).append(" in node ").append(inNodeName);
    text.append(": required one of 0, false, 1, true instead of : ").append(inValue);
    VELMORA_THROW(std::move(text));
}

bool AttributeToBool(const rapidxml::xml_attribute<>* inAttribute, std::string_view inNodeName)
{
    if (inAttribute == nullptr)
        VELMORA_THROW("Attribute empty for node " + std::string(inNodeName));
    return AttributeValueToBool({inAttribute->value(), inAttribute->value_size()}, inNodeName, NameOf(*inAttribute));
}

Version ReadVersion(const rapidxml::xml_node<>& inElement)
{
    const std::string value = GetRequiredAttributeString(inElement, "version");
    const size_t first = value.find('.');
    if (first == std::string::npos)
        VELMORA_THROW("Version without . : " + value);
    const size_t second = value.find('.', first + 1);
    if (second == std::string::npos)
        VELMORA_THROW("Version without 2 . : " + value);
    // Version skips a leading ".", which would make ".1.2" read as 1.2.0: the major part is empty.
    if (first == 0)
        VELMORA_THROW(WholeNumber<int>::Describe({}, "version \"" + value + "\"", NumberTextError::kNotANumber));
    // The third field ends at a fourth ".", which the version text of the file may have.
    return Version(std::string_view(value).substr(0, value.find('.', second + 1)));
}

std::string DescribeAttribute(const rapidxml::xml_attribute<>& inAttribute)
{
    std::string text = "attribute \"";
    text.append(NameOf(inAttribute)).append("\"");
    if (const rapidxml::xml_node<>* element = inAttribute.parent(); element != nullptr)
        text.append(" of <").append(NameOf(*element)).append(">");
    return text;
}

rapidxml::xml_node<>* GetOptionalAttribute(const rapidxml::xml_node<>& inNode, std::string_view inName)
{
    for (auto* child = inNode.first_node(); child != nullptr; child = child->next_sibling())
        if (NameOf(*child) == inName)
            return child;
    return nullptr;
}

std::string GetRequiredAttributeString(const rapidxml::xml_node<>& inNode, std::string_view inName)
{
    const rapidxml::xml_attribute<>* attribute = inNode.first_attribute();
    while (attribute != nullptr && NameOf(*attribute) != inName)
        attribute = attribute->next_attribute();
    CheckRequiredAttribute(attribute, kXmlToolsLocation, __LINE__, inName, {});
    return {attribute->value(), attribute->value_size()};
}

ElementRange::Iterator& ElementRange::Iterator::operator++()
{
    mNode = FirstElementFrom(mNode->next_sibling(), mName);
    return *this;
}

ElementRange ChildElements(const rapidxml::xml_node<>& inElement, std::string_view inName)
{
    return {FirstElementFrom(inElement.first_node(), inName), inName};
}

char* AllocateString(rapidxml::xml_document<>& ioDocument, std::string_view inText)
{
    char* copy = ioDocument.allocate_string(nullptr, inText.size() + 1);
    if (!inText.empty())
        std::memcpy(copy, inText.data(), inText.size());
    copy[inText.size()] = '\0';
    return copy;
}

namespace {

std::string_view TextOf(const char* inText, size_t inSize)
{
    return inText != nullptr ? std::string_view(inText, inSize) : std::string_view();
}

} // namespace

rapidxml::xml_attribute<>* AllocateCopiedAttribute(rapidxml::xml_document<>& ioDocument, const char* inName,
                                                   size_t inNameSize, const char* inValue, size_t inValueSize)
{
    const std::string_view name = TextOf(inName, inNameSize);
    const std::string_view value = TextOf(inValue, inValueSize);
    return ioDocument.allocate_attribute(AllocateString(ioDocument, name), AllocateString(ioDocument, value),
                                         name.size(), value.size());
}

rapidxml::xml_node<>* AllocateCopiedNode(rapidxml::xml_document<>& ioDocument, rapidxml::node_type inType,
                                         const char* inName, size_t inNameSize, const char* inValue, size_t inValueSize)
{
    const std::string_view name = TextOf(inName, inNameSize);
    const std::string_view value = TextOf(inValue, inValueSize);
    return ioDocument.allocate_node(inType, AllocateString(ioDocument, name), AllocateString(ioDocument, value),
                                    name.size(), value.size());
}

rapidxml::xml_attribute<>* AddAttribute(rapidxml::xml_document<>& ioDocument, rapidxml::xml_node<>& ioNode,
                                        std::string_view inName, std::string_view inValue)
{
    auto* attribute = AllocateCopiedAttribute(ioDocument, inName.data(), inName.size(), inValue.data(), inValue.size());
    ioNode.append_attribute(attribute);
    return attribute;
}

rapidxml::xml_node<>* CreateDocument(rapidxml::xml_document<>* ioDocument)
{
    if (ioDocument == nullptr)
        return nullptr;
    auto* declaration = ioDocument->allocate_node(rapidxml::node_declaration);
    declaration->append_attribute(ioDocument->allocate_attribute("version", "1.0"));
    declaration->append_attribute(ioDocument->allocate_attribute("encoding", "utf-8"));
    ioDocument->append_node(declaration);
    auto* root = ioDocument->allocate_node(rapidxml::node_element, "rootnode");
    ioDocument->append_node(root);
    return root;
}

bool SaveDocument(const std::string& inPath, const rapidxml::xml_document<>* inDocument)
{
    if (inDocument == nullptr)
        return false;
    std::string text;
    if (!PrintXml(text, *inDocument))
    {
        VLOG(kCategory, CLog::kError,
             "Not saved, the document holds text that is not valid UTF-8 or holds a NUL: ", inPath);
        return false;
    }
    int error = 0;
    if (WriteFileThroughTemporary(inPath, text, {}, &error))
        return true;
    VLOG(kCategory, CLog::kError, "Could not write ", inPath, ": ", std::strerror(error));
    return false;
}

std::string PrintNode(const rapidxml::xml_node<>& inNode, int inFlags)
{
    std::string text;
    if (!PrintXml(text, inNode, inFlags))
        VELMORA_THROW("XML text is not valid UTF-8 or holds a NUL in node " + std::string(NameOf(inNode)));
    return text;
}

} // namespace Velmora::xml_tools
