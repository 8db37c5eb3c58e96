#include "Params/Preferences.h"

#include "basictools/CLog.h"
#include "basictools/stlutils/Numbers.h"
#include "basictools/stlutils/utils.h"
#include "basictools/xml_tools.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <exception>
#include <filesystem>
#include <system_error>

namespace Velmora::WrapperLib {

namespace {

constexpr std::string_view kCategory = "common";
constexpr std::string_view kFileSuffix = "/tmp/plugin.pref.xml";
constexpr std::string_view kRootName = "preferences";
constexpr std::string_view kFormatVersion = "1";
constexpr std::string_view kFloatElement = "float";
constexpr std::string_view kDataElement = "data";
constexpr std::string_view kStringElement = "string";

template <class Values> auto FindNamed(Values& ioValues, std::string_view inName)
{
    return std::find_if(ioValues.begin(), ioValues.end(),
                        [inName](const auto& inEntry) { return inEntry.first == inName; });
}

template <class Values, class Value> void SetNamed(Values& ioValues, std::string_view inName, Value&& inValue)
{
    const auto found = FindNamed(ioValues, inName);
    if (found != ioValues.end())
        found->second = std::forward<Value>(inValue);
    else
        ioValues.emplace_back(std::string(inName), std::forward<Value>(inValue));
}

using xml_tools::NameOf;

std::string FloatToText(float inValue)
{
    char buffer[32];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof(buffer), inValue);
    return error == std::errc() ? std::string(buffer, end) : std::string("0");
}

bool TextToFloat(std::string_view inText, float& outValue)
{
    const std::optional<float> value = WholeNumber<float>::Exact(inText);
    if (value)
        outValue = *value;
    return value.has_value();
}

std::string BytesToHex(const std::vector<uint8_t>& inBytes)
{
    static constexpr std::string_view kDigits = "0123456789abcdef";
    std::string text;
    text.reserve(inBytes.size() * 2);
    for (const uint8_t byte : inBytes)
    {
        text.push_back(kDigits[byte >> 4]);
        text.push_back(kDigits[byte & 0xf]);
    }
    return text;
}

void AddEntry(rapidxml::xml_document<>& ioDocument, rapidxml::xml_node<>& ioRoot, std::string_view inElement,
              std::string_view inName, std::string_view inValue)
{
    auto* node = ioDocument.allocate_node(rapidxml::node_element, xml_tools::AllocateString(ioDocument, inElement),
                                          nullptr, inElement.size());
    xml_tools::AddAttribute(ioDocument, *node, "name", inName);
    xml_tools::AddAttribute(ioDocument, *node, "value", inValue);
    ioRoot.append_node(node);
}

} // namespace

void Preferences::SetPreferencesFolder(std::string_view inFolder)
{
    const std::string_view folder = RemoveTrailingSeparators(inFolder);
    std::string file = folder.empty() ? std::string() : std::string(folder).append(kFileSuffix);
    // Another file (another instrument's): what was not saved to the old one is not carried into it.
    if (file != mFile)
        mUnsaved = {};
    mFile = std::move(file);
    mReadFailed = false;
    mDamage.reset();
}

void Preferences::Clear()
{
    mFloatValues.clear();
    mDataValues.clear();
    mStrings.clear();
}

bool Preferences::Load()
{
    const Preferences before = *this;
    const Unsaved unsaved = std::move(mUnsaved);
    const bool read = ReadFile();
    mUnsaved = {};
    KeepUnsaved(before, unsaved);
    // Moved out of the way at once, so that the user hears of it now, and what was read written in
    // its place: a later load (each slot's, the editor's) reads it again.
    if (mDamage && SetDamagedFileAside())
        Save();
    return read;
}

void Preferences::KeepUnsaved(const Preferences& inBefore, const Unsaved& inUnsaved)
{
    for (const std::string& name : inUnsaved.mRemoved)
        RemoveValue(name);
    // In the order the store held them, so that a value new to the file lands where it was.
    for (const auto& [name, value] : inBefore.mFloatValues)
        if (inUnsaved.mFloats.contains(name))
            SetFloatPref(name, value);
    for (const auto& [name, bytes] : inBefore.mDataValues)
        if (inUnsaved.mData.contains(name))
            SetDataPref(name, bytes.data(), bytes.size());
    for (const auto& [key, text] : inBefore.mStrings)
        if (inUnsaved.mStrings.contains(key))
            SetStringPref(key, text);
}

bool Preferences::ReadFile()
{
    Clear();
    mReadFailed = false;
    mDamage.reset();
    if (mFile.empty())
    {
        VLOG(kCategory, CLog::kWarning, "No preferences folder set: preferences not read");
        return false;
    }
    // Only a clear "not found" is no file: a check that failed (a folder that cannot be looked into,
    // a failing disk) says nothing of a file that may well be there, so it counts as a failed read.
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(mFile, error);
    if (status.type() == std::filesystem::file_type::not_found)
    {
        VLOG(kCategory, CLog::kNotice, " xml pref file not found : ", mFile);
        return false;
    }
    if (error)
    {
        mReadFailed = true;
        VLOG(kCategory, CLog::kError, " Error on opening preferences XML file : ", mFile, "\n", error.message());
        return false;
    }
    try
    {
        std::string text;
        const FileReadResult read = ReadWholeFile(mFile, text);
        mReadFailed = read == FileReadResult::kFailed;
        if (read == FileReadResult::kNotAFile)
        {
            VLOG(kCategory, CLog::kWarning, "The preferences file ", mFile,
                 " is a folder: it goes out of the way at the next save");
            mDamage = Damage{true, false, {}};
            return false;
        }
        xml_tools::XmlDocumentHolder holder;
        const rapidxml::xml_node<>* root = nullptr;
        if (!text.empty())
        {
            // A file that is no document holds none of the user's values either: it is set aside.
            try
            {
                holder.Parse(text, mFile);
                root = xml_tools::ChildElements(holder.GetDocument(), kRootName).front();
            }
            catch (const std::exception& error)
            {
                VLOG(kCategory, CLog::kError, " Error on opening preferences XML file : ", mFile, "\n", error.what());
                mDamage = Damage{false, true, {}};
                return false;
            }
        }
        if (root == nullptr)
        {
            VLOG(kCategory, CLog::kError, " Error on opening preferences XML file : ", mFile);
            // An empty file holds nothing to keep.
            if (!mReadFailed && !text.empty())
                mDamage = Damage{false, true, {}};
            return false;
        }
        for (const rapidxml::xml_node<>* node : xml_tools::ChildElements(*root))
        {
            const std::string_view element = NameOf(*node);
            if (element != kFloatElement && element != kDataElement && element != kStringElement)
                continue;
            const rapidxml::xml_attribute<>* name = node->first_attribute("name");
            const rapidxml::xml_attribute<>* value = node->first_attribute("value");
            const std::string_view nameText =
                name != nullptr ? std::string_view(name->value(), name->value_size()) : "";
            const std::string_view valueText =
                value != nullptr ? std::string_view(value->value(), value->value_size()) : "";
            bool read = name != nullptr && !nameText.empty() && value != nullptr;
            if (read && element == kFloatElement)
            {
                float number = 0.0f;
                read = TextToFloat(valueText, number);
                if (read)
                    SetFloatPref(nameText, number);
            }
            else if (read && element == kDataElement)
            {
                const std::vector<uint8_t> bytes = HexStringToBytes(valueText);
                read = !bytes.empty() || valueText.empty();
                if (read)
                    SetDataPref(nameText, bytes.data(), bytes.size());
            }
            else if (read)
            {
                SetStringPref(nameText, valueText);
            }
            if (!read)
            {
                std::string entry = "<" + std::string(element) + " name=\"" + std::string(nameText) + "\" value=\"" +
                                    std::string(valueText) + "\">";
                VLOG(kCategory, CLog::kError, "Preference entry skipped: ", entry, " in ", mFile);
                if (!mDamage)
                    mDamage = Damage{};
                mDamage->mDropped.push_back(std::move(entry));
            }
        }
        return true;
    }
    catch (const std::exception& e)
    {
        Clear();
        VLOG(kCategory, CLog::kError, " Error on opening preferences XML file : ", mFile, "\n", e.what());
    }
    return false;
}

bool Preferences::Save() const
{
    if (mFile.empty())
    {
        VLOG(kCategory, CLog::kWarning, "No preferences folder set: preferences not saved");
        return false;
    }
    if (mReadFailed)
    {
        VLOG(kCategory, CLog::kError, "Preferences not saved: ", mFile,
             " could not be read, and is left as it is until it is read again");
        return false;
    }
    if (!SetDamagedFileAside())
        return false;
    try
    {
        std::error_code error;
        std::filesystem::create_directories(std::filesystem::path(mFile).parent_path(), error);

        rapidxml::xml_document<> document;
        rapidxml::xml_node<>* root = xml_tools::CreateDocument(&document);
        root->name(xml_tools::AllocateString(document, kRootName), kRootName.size());
        xml_tools::AddAttribute(document, *root, "version", kFormatVersion);
        for (const auto& [name, value] : mFloatValues)
            AddEntry(document, *root, kFloatElement, name, FloatToText(value));
        for (const auto& [name, bytes] : mDataValues)
            AddEntry(document, *root, kDataElement, name, BytesToHex(bytes));
        for (const auto& [key, text] : mStrings)
            AddEntry(document, *root, kStringElement, key, text);
        const std::string text = xml_tools::PrintNode(document);
        // Saved by every instance's start and by most settings changes: a file that holds the text
        // already is not written again, since each write waits for the disk.
        if (ReadFileToString(mFile) == text)
        {
            mUnsaved = {};
            return true;
        }
        int writeError = 0;
        if (WriteFileThroughTemporary(mFile, text, {}, &writeError))
        {
            mUnsaved = {};
            return true;
        }
        VLOG(kCategory, CLog::kError, "Could not write ", mFile, ": ", std::strerror(writeError));
    }
    catch (const std::exception& e)
    {
        VLOG(kCategory, CLog::kError, e.what());
    }
    VLOG(kCategory, CLog::kError, " Error on saving preferences XML file : ", mFile);
    return false;
}

bool Preferences::SetDamagedFileAside() const
{
    if (!mDamage)
        return true;
    const Damage damage = *mDamage;
    std::string aside;
    std::error_code error;
    if (damage.mFolder)
    {
        const FolderInTheWay folder = ClearFolderInTheWay(mFile, mFile + ".invalid");
        aside = folder.mAside;
        error = folder.mError;
    }
    else
        aside = SetFileAside(mFile, mFile + ".invalid", error);
    if (error)
    {
        // Not written over while it is there: a later save tries again.
        VLOG(kCategory, CLog::kError, "Preferences not saved: ", mFile, " cannot be moved aside: ", error.message());
        return false;
    }
    mDamage.reset();
    if (aside.empty())
        return true;
    std::string what;
    if (damage.mFolder)
        what = "A folder was in the place of your settings file " + mFile + ": what it held is kept in \"";
    else if (damage.mUnreadable)
        what = "Your settings file " + mFile +
               " could not be read: the settings start again from their defaults. "
               "The file is kept as \"";
    else
    {
        what = "Your settings file " + mFile + " could not be read whole: ";
        for (size_t at = 0; at < damage.mDropped.size(); ++at)
            what += (at == 0 ? "" : ", ") + damage.mDropped[at];
        what += damage.mDropped.size() == 1 ? " was dropped" : " were dropped";
        what += " and the other settings kept. The original file is kept as \"";
    }
    const std::string text = what + std::filesystem::path(aside).filename().string() + "\" in " +
                             std::filesystem::path(aside).parent_path().string() + ".";
    VLOG(kCategory, CLog::kWarning, text);
    if (mNoticeSink)
        mNoticeSink("Settings", text);
    return true;
}

bool Preferences::GetStringPref(std::string_view inKey, std::string& outValue) const
{
    const auto found = mStrings.find(inKey);
    if (found == mStrings.end())
        return false;
    outValue = found->second;
    return true;
}

bool Preferences::GetFloatPref(std::string_view inName, float& outValue) const
{
    const auto found = FindNamed(mFloatValues, inName);
    if (found == mFloatValues.end())
        return false;
    outValue = found->second;
    return true;
}

void Preferences::SetStringPref(std::string_view inKey, std::string_view inValue)
{
    const auto found = mStrings.find(inKey);
    if (found != mStrings.end())
        found->second = inValue;
    else
        mStrings.emplace(std::string(inKey), std::string(inValue));
    mUnsaved.mStrings.emplace(inKey);
}

void Preferences::SetFloatPref(std::string_view inName, float inValue)
{
    SetNamed(mFloatValues, inName, inValue);
    mUnsaved.mFloats.emplace(inName);
}

void Preferences::SetDataPref(std::string_view inName, const void* inBytes, size_t inSize)
{
    std::vector<uint8_t> bytes(inSize, 0);
    if (inBytes != nullptr && inSize > 0)
        std::copy_n(static_cast<const uint8_t*>(inBytes), inSize, bytes.begin());
    SetNamed(mDataValues, inName, std::move(bytes));
    mUnsaved.mData.emplace(inName);
}

void Preferences::RemoveValue(std::string_view inName)
{
    const auto named = [inName](const auto& inEntry) { return inEntry.first == inName; };
    std::erase_if(mFloatValues, named);
    std::erase_if(mDataValues, named);
    const auto same = [inName](const std::string& inUnsavedName) { return inUnsavedName == inName; };
    std::erase_if(mUnsaved.mFloats, same);
    std::erase_if(mUnsaved.mData, same);
    mUnsaved.mRemoved.emplace(inName);
}

} // namespace Velmora::WrapperLib
