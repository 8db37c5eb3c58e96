#pragma once

#include "basictools/CException.h"
#include "basictools/stlutils/Numbers.h"
#include "basictools/stlutils/utils.h"

#include <rapidxml/rapidxml.hpp>

#include <cstddef>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace Velmora {

// The whole file, byte for byte. "" when it cannot be opened or is not a regular file; a read that
// stops early logs the path and also gives "", so that no truncated text reaches a parser.
std::string ReadFileToString(const std::string& inPath);

// What reading a whole file gave, for a reader that writes back and so must tell a file it read
// (an empty one too) from a read that failed, which says nothing of what the file holds.
enum class FileReadResult
{
    kRead,
    kNotAFile, // opened, but a folder or a device
    kFailed,   // not opened, or the read failed or stopped early
};

// Reads the whole file into outText as ReadFileToString does, with the same log lines; outText is
// empty unless the result is kRead. outError, when given, receives the errno of a failed step (0 for
// a read that stopped early or for kNotAFile).
FileReadResult ReadWholeFile(const std::string& inPath, std::string& outText, int* outError = nullptr);

// Whether nothing is at the path (or the path is empty), by a clear "not found" only: a check that
// failed (a folder that cannot be looked into, a failing disk) says nothing of a file that may well
// be there, so a reader that writes back treats it as there and its load as failed.
bool IsClearlyAbsent(const std::string& inPath);
// The same for the entry itself, a link not followed (a link whose target is gone is there);
// outError tells of a check that failed, the entry then taken as there.
bool IsEntryClearlyAbsent(const std::string& inPath, std::error_code& outError);

// Moves a file out of the way before it is written over: to inAside, or, when something already has
// that name, to the first free of "<inAside>.2", "<inAside>.3", ..., so that a copy set aside before
// is never replaced. The name it now has; "" when it was not moved, with outError set when it is
// still there (cleared when nothing was there to move).
std::string SetFileAside(const std::string& inPath, const std::string& inAside, std::error_code& outError);

// A folder where a file belongs (a reader's kNotAFile) is moved out of the way, so that the file can
// be made again and the damage is not met at every start: an empty one is removed, one that holds
// anything is set aside as SetFileAside does. A file, or any entry that is no folder, is left alone.
struct FolderInTheWay
{
    bool mFound = false;    // a folder was at the path
    std::string mAside;     // where what it held is kept; "" when it was empty and is gone
    std::error_code mError; // it could not be moved: it is still there
    bool IsCleared() const noexcept { return mFound && !mError; }
};
FolderInTheWay ClearFolderInTheWay(const std::string& inPath, const std::string& inAside);

// Replaces a file's content without ever leaving it half written: the text goes to a new temporary
// file in the same folder, which is flushed to disk, then handed to inCheckTemporary (when given) to
// be read back, and renamed over the target only when the check agrees. On failure the temporary is
// removed, the target is left as it was, and outError (when given) receives the errno of the failed
// step, or 0 when the check refused the temporary.
bool WriteFileThroughTemporary(const std::string& inPath, std::string_view inText,
                               const std::function<bool(const std::string& inTemporaryPath)>& inCheckTemporary = {},
                               int* outError = nullptr);

// The temporaries of WriteFileThroughTemporary are named "<file>.tmp-<process>-<number>"; one whose
// process was killed before its rename stays behind. True when the path has that form: no listing
// shows it. Such a file is removed here once stale: a regular file whose process is gone and that is
// a minute old, or any an hour old (its process number may serve another process by then); never a
// write's that may still be under way (another process's, or one of this process's other threads).
bool DropWriteTemporary(const std::string& inPath);
// DropWriteTemporary for every temporary of the file left in its folder.
void DropStaleTemporariesOf(const std::string& inPath);

} // namespace Velmora

namespace Velmora::xml_tools {

// rapidxml's default: no comments, declaration or processing instructions kept, character references
// decoded, no node for white space between elements.
inline constexpr int kDefaultParseFlags = rapidxml::parse_default;

// Throws "Failed to parse file: <path>\nwith message: "<message>"\nat location: <snippet>", the snippet
// running from the error position to the first ">" (included), before a line feed, at most 100 characters.
[[noreturn]] void ReportParseError(const rapidxml::parse_error& inError, std::string_view inText,
                                   std::string_view inPath);

// The name and the value of a node or attribute as views of the parsed text.
inline std::string_view NameOf(const rapidxml::xml_base<>& inItem) noexcept
{
    return {inItem.name(), inItem.name_size()};
}
inline std::string_view ValueOf(const rapidxml::xml_base<>& inItem) noexcept
{
    return {inItem.value(), inItem.value_size()};
}

// Throws "Elements nested deeper than 256 levels in file: <path>" for a text nested deeper than
// the parser's recursion may go (see xml_nesting.h).
void CheckNesting(std::string_view inText, std::string_view inPath);

// Parses a NUL-terminated text of inSize characters in place into the document; on a syntax error the
// document is cleared and the error reported as above. Every parse is measured first (CheckNesting).
template <int Flags = kDefaultParseFlags>
void ParseInPlace(rapidxml::xml_document<>& ioDocument, char* ioText, size_t inSize, std::string_view inPath)
{
    // With the terminator the parser stops at: the scan then stops its runs on it.
    CheckNesting(std::string_view(ioText, inSize + 1), inPath);
    try
    {
        ioDocument.parse<Flags>(ioText);
    }
    catch (const rapidxml::parse_error& error)
    {
        ioDocument.clear();
        ReportParseError(error, std::string_view(ioText, inSize), inPath);
    }
}

// A parsed document and the text it was parsed from (the document points into that text).
// Movable; the document and its text stay where they are, and a moved-from holder is not used again.
class XmlDocumentHolder
{
public:
    XmlDocumentHolder();
    XmlDocumentHolder(XmlDocumentHolder&&) noexcept = default;
    XmlDocumentHolder& operator=(XmlDocumentHolder&&) noexcept = default;
    ~XmlDocumentHolder();

    // Keeps a copy of the text and parses it in place; inSourceName names it in the error.
    // On a syntax error it throws and the holder is left as it was.
    template <int Flags = kDefaultParseFlags> void Parse(std::string_view inText, std::string_view inSourceName)
    {
        Parse<Flags>(std::string(inText), inSourceName);
    }
    template <int Flags = kDefaultParseFlags> void Parse(const char* inText, std::string_view inSourceName)
    {
        Parse<Flags>(std::string(inText), inSourceName);
    }
    // The same, taking the text over instead of copying it (a whole file need not be copied).
    template <int Flags = kDefaultParseFlags> void Parse(std::string&& ioText, std::string_view inSourceName)
    {
        XmlDocumentHolder parsed;
        parsed.mParsed->mText = std::move(ioText);
        std::string& text = parsed.mParsed->mText;
        ParseInPlace<Flags>(parsed.mParsed->mDocument, text.data(), text.size(), inSourceName);
        *this = std::move(parsed);
    }

    rapidxml::xml_document<>& GetDocument() noexcept { return mParsed->mDocument; }
    const rapidxml::xml_document<>& GetDocument() const noexcept { return mParsed->mDocument; }
    // The first top-level element (a declaration is skipped), or null.
    rapidxml::xml_node<>* GetFirstElement() const noexcept;

private:
    // One block, so that a move keeps the text where the document points (a short string's
    // characters would move with it).
    struct Parsed
    {
        rapidxml::xml_document<> mDocument;
        std::string mText;
    };
    std::unique_ptr<Parsed> mParsed;
};

// Reads the file into ioBuffer (which the document keeps pointing into) and parses it in place into
// the document. False when nothing was read (no file, an empty one). A syntax error throws.
template <int Flags = kDefaultParseFlags>
bool ParseFile(const std::string& inPath, rapidxml::xml_document<>& ioDocument, std::string& ioBuffer)
{
    ioBuffer = ReadFileToString(inPath);
    if (ioBuffer.empty())
        return false;
    ParseInPlace<Flags>(ioDocument, ioBuffer.data(), ioBuffer.size(), inPath);
    return true;
}

// Replaces the held document by the file's; false (holder unchanged) when nothing was read.
template <int Flags = kDefaultParseFlags> bool LoadXmlFile(const std::string& inPath, XmlDocumentHolder& ioHolder)
{
    std::string text = ReadFileToString(inPath);
    if (text.empty())
        return false;
    ioHolder.Parse<Flags>(std::move(text), inPath);
    return true;
}

// The file parsed into a holder of its own, or null when nothing was read.
template <int Flags = kDefaultParseFlags> std::unique_ptr<XmlDocumentHolder> ReadParsedXml(const std::string& inPath)
{
    auto holder = std::make_unique<XmlDocumentHolder>();
    if (!LoadXmlFile<Flags>(inPath, *holder))
        return nullptr;
    return holder;
}

// A text parsed into a holder; errors name "<string>" as the source.
template <int Flags = kDefaultParseFlags> XmlDocumentHolder ParseString(std::string_view inText)
{
    XmlDocumentHolder holder;
    holder.Parse<Flags>(inText, "<string>");
    return holder;
}

// Throws "[context: ]Attribute (name) required not defined" located at the caller's file (without
// its extension, as every location is given) and line when the attribute is missing.
void CheckRequiredAttribute(const rapidxml::xml_attribute<>* inAttribute, std::string_view inFile, int inLine,
                            std::string_view inName, std::string_view inContext);

// Throws "[context: ]Node (name) required not defined " (with the trailing blank) at the caller's place.
[[noreturn]] void ThrowRequiredNode(std::string_view inFile, int inLine, std::string_view inName,
                                    std::string_view inContext);

// The node when present; throws as ThrowRequiredNode otherwise.
template <class Node>
Node* CheckRequiredNode(Node* inNode, std::string_view inFile, int inLine, std::string_view inName,
                        std::string_view inContext = {})
{
    if (inNode == nullptr)
        ThrowRequiredNode(inFile, inLine, inName, inContext);
    return inNode;
}

// Exactly "0"/"false" give false and "1"/"true" true; anything else throws, naming the attribute and the node.
bool AttributeValueToBool(std::string_view inValue, std::string_view inNodeName, std::string_view inAttributeName);
// A missing attribute throws "Attribute empty for node " + node; else AttributeValueToBool.
bool AttributeToBool(const rapidxml::xml_attribute<>* inAttribute, std::string_view inNodeName);

// The required "version" attribute as three numbers, split at its first and second "."; each part is
// read as Version reads its fields (a field without a number throws, naming the attribute).
Version ReadVersion(const rapidxml::xml_node<>& inElement);

// How number errors name an attribute: attribute "nb-keys" of <keyboard> (without the element when
// the attribute has none).
std::string DescribeAttribute(const rapidxml::xml_attribute<>& inAttribute);

// The attribute's text as atoi (integers) or atof (reals) read it: the number it starts with, 0 when
// there is none.
template <class T> T AttributeAto(const rapidxml::xml_attribute<>& inAttribute) noexcept
{
    return AtoAs<T>(ValueOf(inAttribute));
}

// The attribute's text, or a piece of it (one item of a list), as a number read by WholeNumber::Read;
// otherwise a CException located at the caller, as WholeNumber::Parse's with the attribute described:
// attribute "nb-keys" of <keyboard>: "abc" is not a whole number.
template <class T>
T AttributeNumber(const rapidxml::xml_attribute<>& inAttribute, std::string_view inText, int inBase = 10,
                  const char* inFile = __builtin_FILE(), int inLine = __builtin_LINE())
{
    const NumberText<T> read = WholeNumber<T>::Read(inText, inBase);
    if (!read)
        throw CException(WholeNumber<T>::Describe(inText, DescribeAttribute(inAttribute), read.mError),
                         SourceLocationWithoutExtension(inFile), inLine);
    return read.mValue;
}
template <class T>
T AttributeNumber(const rapidxml::xml_attribute<>& inAttribute, int inBase = 10, const char* inFile = __builtin_FILE(),
                  int inLine = __builtin_LINE())
{
    return AttributeNumber<T>(inAttribute, ValueOf(inAttribute), inBase, inFile, inLine);
}
// The attribute as a number, or the default when it is absent.
template <class T>
T AttributeNumberOr(const rapidxml::xml_attribute<>* inAttribute, T inDefault, int inBase = 10,
                    const char* inFile = __builtin_FILE(), int inLine = __builtin_LINE())
{
    return inAttribute == nullptr ? inDefault : AttributeNumber<T>(*inAttribute, inBase, inFile, inLine);
}

// The first child NODE with that name (not an attribute, despite the name), or null.
rapidxml::xml_node<>* GetOptionalAttribute(const rapidxml::xml_node<>& inNode, std::string_view inName);
// The attribute's text; a missing attribute throws the required-attribute error.
std::string GetRequiredAttributeString(const rapidxml::xml_node<>& inNode, std::string_view inName);

// The child elements with one name (any name when empty), in document order. The range refers to the
// name it was given, which must outlive it.
class ElementRange
{
public:
    class Iterator
    {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = rapidxml::xml_node<>*;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = rapidxml::xml_node<>*;

        Iterator() = default;
        Iterator(rapidxml::xml_node<>* inNode, std::string_view inName) : mNode(inNode), mName(inName) {}
        rapidxml::xml_node<>* operator*() const noexcept { return mNode; }
        Iterator& operator++();
        Iterator operator++(int)
        {
            Iterator previous = *this;
            ++*this;
            return previous;
        }
        bool operator==(const Iterator& inOther) const noexcept { return mNode == inOther.mNode; }

    private:
        rapidxml::xml_node<>* mNode = nullptr;
        std::string_view mName;
    };

    ElementRange(rapidxml::xml_node<>* inFirst, std::string_view inName) : mFirst(inFirst), mName(inName) {}
    Iterator begin() const { return {mFirst, mName}; }
    Iterator end() const { return {}; }
    bool empty() const noexcept { return mFirst == nullptr; }
    // The first matching element, or null.
    rapidxml::xml_node<>* front() const noexcept { return mFirst; }

private:
    rapidxml::xml_node<>* mFirst;
    std::string_view mName;
};
ElementRange ChildElements(const rapidxml::xml_node<>& inElement, std::string_view inName = {});

// A NUL-terminated copy of the text in the document's memory.
char* AllocateString(rapidxml::xml_document<>& ioDocument, std::string_view inText);
// An attribute, and an element (or other node) of the given type, whose name and value of the given
// lengths are copied into the document's memory, each copy followed by a terminating zero: the
// sources need not outlive the call, nor be terminated. A null text stands for an empty one.
rapidxml::xml_attribute<>* AllocateCopiedAttribute(rapidxml::xml_document<>& ioDocument, const char* inName,
                                                   size_t inNameSize, const char* inValue, size_t inValueSize);
rapidxml::xml_node<>* AllocateCopiedNode(rapidxml::xml_document<>& ioDocument, rapidxml::node_type inType,
                                         const char* inName, size_t inNameSize, const char* inValue,
                                         size_t inValueSize);
// Appends an attribute whose name and value are copied into the document's memory.
rapidxml::xml_attribute<>* AddAttribute(rapidxml::xml_document<>& ioDocument, rapidxml::xml_node<>& ioNode,
                                        std::string_view inName, std::string_view inValue);

// Fills an empty document with the declaration (version "1.0", encoding "utf-8") and the root element
// "rootnode", and returns the root; null when there is no document.
rapidxml::xml_node<>* CreateDocument(rapidxml::xml_document<>* ioDocument);

// Prints the document into the file: written to a temporary file in the same folder, flushed to disk and
// renamed over the target, so a failure leaves the previous file whole. False for a null document, text
// that is not valid UTF-8 or holds a NUL, or a file that cannot be written.
bool SaveDocument(const std::string& inPath, const rapidxml::xml_document<>* inDocument);

// The node's XML text as SaveDocument prints it; throws when a text is not valid UTF-8 or holds a NUL.
std::string PrintNode(const rapidxml::xml_node<>& inNode, int inFlags = 0);

} // namespace Velmora::xml_tools
