#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Velmora::WrapperLib {

// The preferences of one slot, kept in "plugin.pref.xml" below the resources folder: named float
// values and named byte blocks for parameters, both in the order they were first stored, and named
// texts (such as "MidiController", the last chosen MIDI controller).
//
// The file:
//   <preferences version="1">
//     <float name="GUI Size" value="0.5"/>        shortest text that reads back to the same float
//     <data name="Pattern" value="0aff"/>         the bytes in hex
//     <string name="MidiController" value="..."/>
//   </preferences>
// Unknown elements are ignored; an entry without a name or with an unreadable value is logged and
// skipped, the others kept in their order. Save writes a temporary file beside the target and renames
// it over, so a failed save leaves the previous file whole. A file that did not read whole (an entry
// skipped, a file that is no preferences document) is set aside by the load as
// "plugin.pref.xml.invalid" (then ".2"...), and a folder in the file's place is moved out of the way
// (removed when empty), with a notice saying what was dropped and where the original is kept; what
// was read is written in its place at once.
//
// Without a preferences folder (an empty one) nothing is read or written: the file would otherwise
// land in the system's shared temporary folder.
//
// Message thread only.
class Preferences
{
public:
    using FloatValues = std::vector<std::pair<std::string, float>>;
    using DataValues = std::vector<std::pair<std::string, std::vector<uint8_t>>>;

    // The file becomes the folder without trailing separators + "/tmp/plugin.pref.xml"; a folder that
    // is empty (or only separators) leaves no file.
    void SetPreferencesFolder(std::string_view inFolder);
    // "" when no folder is set.
    const std::string& GetPreferencesFile() const noexcept { return mFile; }

    // Empties the store and reads the file, then sets again what was stored or removed since the store
    // last matched the file (its last read or save): a reload, which reads in what another instance
    // saved, loses none of the user's unsaved choices. A missing file logs " xml pref file not found
    // : " + path, an unreadable or malformed one " Error on opening preferences XML file : " + path;
    // the store then holds only the unsaved values. True when the file was read.
    bool Load();
    // Writes the store to the file (creating its folder); failures are logged and give false. After a
    // load whose read failed (not a malformed file), nothing is written until a later load reads
    // it: the store holds none of the user's values.
    bool Save() const;

    // Where the user is told what a save set aside (a title and a text); none: only the log.
    using NoticeSink = std::function<void(const std::string& inTitle, const std::string& inText)>;
    void SetNoticeSink(NoticeSink inSink) { mNoticeSink = std::move(inSink); }

    // True and the text when the key exists.
    bool GetStringPref(std::string_view inKey, std::string& outValue) const;
    bool GetFloatPref(std::string_view inName, float& outValue) const;
    // Replaces the entry of that name or appends one.
    void SetStringPref(std::string_view inKey, std::string_view inValue);
    void SetFloatPref(std::string_view inName, float inValue);
    void SetDataPref(std::string_view inName, const void* inBytes, size_t inSize);
    // Removes the float and data entries of that name (a value back at its default is not kept,
    // so an older stored value cannot come back on the next load).
    void RemoveValue(std::string_view inName);

    const FloatValues& GetFloatValues() const noexcept { return mFloatValues; }
    const DataValues& GetDataValues() const noexcept { return mDataValues; }
    const std::map<std::string, std::string, std::less<>>& GetStringValues() const noexcept { return mStrings; }

    void Clear();

private:
    FloatValues mFloatValues;
    DataValues mDataValues;
    std::map<std::string, std::string, std::less<>> mStrings;
    // What the last load could not take of the file, which the next save sets aside first.
    struct Damage
    {
        bool mFolder = false;              // a folder in the file's place
        bool mUnreadable = false;          // no preferences document at all
        std::vector<std::string> mDropped; // the entries skipped, as they read
    };
    // The names set or removed since the store last matched the file.
    struct Unsaved
    {
        std::set<std::string, std::less<>> mFloats;
        std::set<std::string, std::less<>> mData;
        std::set<std::string, std::less<>> mStrings;
        std::set<std::string, std::less<>> mRemoved;
    };
    // Load's reading of the file.
    bool ReadFile();
    // Sets the unsaved values (taken from this store) again over what was read.
    void KeepUnsaved(const Preferences& inBefore, const Unsaved& inUnsaved);
    // Sets the damaged file aside before it is written over; false when it could not be.
    bool SetDamagedFileAside() const;

    std::string mFile;
    bool mReadFailed = false;
    mutable std::optional<Damage> mDamage;
    // A save that reached the file empties it.
    mutable Unsaved mUnsaved;
    NoticeSink mNoticeSink;
};

} // namespace Velmora::WrapperLib
