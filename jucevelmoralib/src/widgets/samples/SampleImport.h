#pragma once

// The import and loading steps both browser generations share: copying a folder into a new user
// bank and a file into a bank under free names (never overwriting), the ";" lists of the import
// slots, the bank/sample text of "LoadInSampleRoot", the 256-byte limit of a chosen path and the
// "Loading failed" popup. Failures are logged in "sample"; nothing throws. Message thread only.

#include "jucevelmoralib/src/core/DeclarativeUI/Signals.h"
#include "jucevelmoralib/src/declarative/SmartComponent.h"

#include <rapidxml/rapidxml.hpp>

#include <boost/signals2/signal.hpp>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Velmora::JuceVelmoraLib {

class IMessagePopup;

namespace SampleImport {

// The folder copied as a new bank below inUserRoot (its name, or its first free "(n)" variant):
// only the accepted files at its top. The new bank's name; nothing when the source is no folder or
// the bank cannot be made.
std::optional<std::string> ImportFolderInto(const std::string& inSource, const std::string& inUserRoot,
                                            const std::vector<std::string>& inExtensions);
// The file copied into the folder (made when missing) under its name or the first free "(n)"
// variant; the copy's path, or nothing when the copy failed.
std::optional<std::string> ImportFileInto(const std::string& inSource, const std::string& inFolder);

// "AddSamples": each piece with whether it is the only one.
void ForEachSample(const std::string& inText, const std::function<void(const std::string&, bool)>& inImport);
// "AddMultipleSamples": folders, then accepted files with whether they are the last piece; other
// pieces are skipped.
void ForEachFolderOrSample(const std::string& inText, const std::vector<std::string>& inExtensions,
                           const std::function<void(const std::string&)>& inFolder,
                           const std::function<void(const std::string&, bool)>& inFile);
// "bank/sample": exactly two pieces, each a safe path element, except a sample that is the default
// sample (which clears the parameter: "Bank/" with an empty default).
std::optional<std::pair<std::string, std::string>> SplitBankAndSample(const std::string& inText,
                                                                      const std::string& inDefaultSample);

// Logs and refuses a path longer than the parameters take.
bool IsTooLong(const std::string& inPath);
// The error popup: "Loading failed", "Failed to load sample" and ": " + reason (or "."), "Ok".
void ShowLoadingFailed(IMessagePopup* inPopup, const std::string& inReason);

// Whether the path's first bytes (as many as the root has) name the same object as the root and end
// a component of the path; false when either cannot be examined.
bool StartsAtRoot(const std::string& inPath, const std::string& inRoot);

} // namespace SampleImport

// What both browsers read from their node: the sample root of the context's samples manager and
// the default bank, sample and user bank (required) and the bank subfolder.
struct SampleBrowserSettings
{
    std::string mSampleRoot;
    std::string mDefaultBank;
    std::string mDefaultSample;
    std::string mDefaultUserBank;
    std::string mBankSubfolder;
    static SampleBrowserSettings Read(const rapidxml::xml_node<>& inNode, DeclarativeUI::SShared& ioShared);
};

// The editor's shared "MessagePopup"; throws "Mandatory component MessagePopup not found" without one.
IMessagePopup* FindSharedMessagePopup(DeclarativeUI::SShared& ioShared);

// A browser's close and import buttons, found as children named after it, listened to and forgotten
// when deleted.
class SampleBrowserButtons
{
public:
    enum Kind
    {
        kNone,
        kClose,
        kImportFolder,
        kImportSample,
    };
    // A missing button stays null.
    void Find(DeclarativeUI::SmartComponent& ioBrowser, DeclarativeUI::ISmartComponentListener& ioListener);
    void Unlisten(DeclarativeUI::ISmartComponentListener& ioListener);
    void Forget(const DeclarativeUI::SmartComponent* inComponent);
    Kind KindOf(const DeclarativeUI::SmartComponent* inComponent) const;

    DeclarativeUI::SmartComponent* mCloseButton = nullptr;
    DeclarativeUI::SmartComponent* mImportFolderButton = nullptr;
    DeclarativeUI::SmartComponent* mImportSampleButton = nullptr;
};

// A browser's named signals: each made on its first request and kept (connections made to it stay
// valid); one never requested is not emitted.
class BrowserSignals
{
public:
    struct Entry
    {
        const char* mName;
        DeclarativeUI::SignalType mType;
    };
    explicit BrowserSignals(std::vector<Entry> inEntries) : mEntries(std::move(inEntries)) {}

    // False for a name that is not one of the entries.
    bool Register(DeclarativeUI::Signals& ioRegistry, const std::string& inName);
    void Emit(const std::string& inName);
    void Emit(const std::string& inName, int inValue);
    void Emit(const std::string& inName, const std::string& inText);
    void Emit(const std::string& inName, const std::string& inText, int inValue);

private:
    std::vector<Entry> mEntries;
    std::map<std::string, std::unique_ptr<boost::signals2::signal<void()>>, std::less<>> mVoid;
    std::map<std::string, std::unique_ptr<boost::signals2::signal<void(int)>>, std::less<>> mInt;
    std::map<std::string, std::unique_ptr<boost::signals2::signal<void(const std::string&)>>, std::less<>> mText;
    std::map<std::string, std::unique_ptr<boost::signals2::signal<void(const std::string&, int)>>, std::less<>>
        mTextInt;
};

} // namespace Velmora::JuceVelmoraLib
