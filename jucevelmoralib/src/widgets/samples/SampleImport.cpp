#include "jucevelmoralib/src/widgets/samples/SampleImport.h"

#include "jucevelmoralib/src/core/Utils/XMLUtils.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/declarative/SmartComponent.h"
#include "jucevelmoralib/src/widgets/WidgetAttributeReader.h"

#include "jucevelmoralib/src/core/PresetBrowser/PresetNameRules.h"
#include "jucevelmoralib/src/widgets/dialogs/MessagePopup.h"
#include "jucevelmoralib/src/widgets/samples/SampleFolders.h"
#include "wrapperlib/src/Params/ISamplesManager.h"

#include "basictools/CLog.h"
#include "basictools/PathRules.h"
#include "basictools/SafeInput.h"
#include "basictools/stlutils/utils.h"

#include <filesystem>
#include <stdexcept>

namespace Velmora::JuceVelmoraLib::SampleImport {

namespace fs = std::filesystem;

std::optional<std::string> ImportFolderInto(const std::string& inSource, const std::string& inUserRoot,
                                            const std::vector<std::string>& inExtensions)
{
    if (!SampleFolders::IsFolder(inSource))
    {
        VLOG("sample", CLog::kError, inSource, " is not a valid folder path.");
        return std::nullopt;
    }
    const fs::path source = fs::path(inSource).lexically_normal();
    const std::string name = (source.has_filename() ? source : source.parent_path()).filename().string();
    const fs::path target = SampleFolders::FreeFolderPath(fs::path(inUserRoot) / name);
    std::error_code error;
    fs::create_directories(target, error);
    if (error)
    {
        VLOG("sample", CLog::kError, "Cannot create directory ", QuotedPath(target.string()), ": ", error.message());
        return std::nullopt;
    }
    fs::directory_iterator entry(inSource, error);
    for (; !error && entry != fs::directory_iterator(); entry.increment(error))
    {
        const fs::path from = entry->path();
        if (!SampleFolders::IsRegularFile(from) || !SampleFolders::HasAcceptedExtension(from, inExtensions))
            continue;
        const fs::path to = target / from.filename();
        std::error_code copyError;
        if (!SampleFolders::CopyWithoutOverwrite(from, to, copyError))
            VLOG("sample", CLog::kError, "Cannot copy ", QuotedPath(from.string()), " to ", QuotedPath(to.string()),
                 ": ", copyError.message());
    }
    if (error)
        VLOG("sample", CLog::kError, "Cannot list ", QuotedPath(inSource), ": ", error.message());
    return target.filename().string();
}

std::optional<std::string> ImportFileInto(const std::string& inSource, const std::string& inFolder)
{
    std::error_code error;
    if (!SampleFolders::Exists(inFolder) && !fs::create_directories(inFolder, error) && error)
        VLOG("sample", CLog::kError, "Cannot create directory ", QuotedPath(inFolder), ": ", error.message());
    const std::string name =
        SampleFolders::FreeFileName(inFolder, PathRules::Stem(inSource) + PathRules::Extension(inSource));
    const std::string destination = (fs::path(inFolder) / name).string();
    if (!SampleFolders::CopyWithoutOverwrite(inSource, destination, error))
    {
        VLOG("sample", CLog::kError, "Cannot copy file ", QuotedPath(inSource), " to ", destination, ": ",
             error.message());
        return std::nullopt;
    }
    return destination;
}

void ForEachSample(const std::string& inText, const std::function<void(const std::string&, bool)>& inImport)
{
    const auto pieces = SplitString(inText, ";", SplitMode::WholeSeparator);
    for (const auto& piece : pieces)
        inImport(piece, pieces.size() == 1);
}

void ForEachFolderOrSample(const std::string& inText, const std::vector<std::string>& inExtensions,
                           const std::function<void(const std::string&)>& inFolder,
                           const std::function<void(const std::string&, bool)>& inFile)
{
    size_t start = 0;
    for (;;)
    {
        const size_t end = inText.find(';', start);
        const bool last = end == std::string::npos;
        const std::string piece = inText.substr(start, last ? std::string::npos : end - start);
        if (SampleFolders::IsFolder(piece))
            inFolder(piece);
        else if (SampleFolders::IsRegularFile(piece) && SampleFolders::HasAcceptedExtension(piece, inExtensions))
            inFile(piece, last);
        if (last)
            return;
        start = end + 1;
    }
}

std::optional<std::pair<std::string, std::string>> SplitBankAndSample(const std::string& inText,
                                                                      const std::string& inDefaultSample)
{
    const auto pieces = SplitString(inText, "/", SplitMode::WholeSeparator);
    if (pieces.size() != 2)
        return std::nullopt;
    // The pieces become folder and file names below the sample root; the default sample names no file
    // (it clears the parameter).
    if (!IsSafePathElement(pieces[0]) || (pieces[1] != inDefaultSample && !IsSafePathElement(pieces[1])))
    {
        VLOG("sample", CLog::kError, "Refused to load ", QuotedPath(inText), ": not a bank and a sample name.");
        return std::nullopt;
    }
    return std::make_pair(pieces[0], pieces[1]);
}

bool IsTooLong(const std::string& inPath)
{
    if (inPath.size() <= SampleFolders::kMaxSamplePathBytes)
        return false;
    VLOG("sample", CLog::kError, "The selected sample path is too long to be loaded. (", inPath, ").");
    return true;
}

void ShowLoadingFailed(IMessagePopup* inPopup, const std::string& inReason)
{
    if (inPopup == nullptr)
        return;
    inPopup->SetPopupType(IMessagePopup::kErrorKind);
    if (inPopup->mTitle != nullptr)
        inPopup->mTitle->SetText("Loading failed");
    const std::string message = "Failed to load sample" + (inReason.empty() ? std::string(".") : ": " + inReason);
    if (inPopup->mMessage != nullptr)
        inPopup->mMessage->setVisible(true);
    inPopup->SetMessage(message);
    inPopup->SetButton(
        0, "Ok", [] { return true; }, true, true);
    inPopup->GetComponent()->Show();
}

bool StartsAtRoot(const std::string& inPath, const std::string& inRoot)
{
    if (inRoot.empty() || inPath.size() < inRoot.size())
        return false;
    // Whole components: "R-other" does not start at "R".
    const bool boundary = inPath.size() == inRoot.size() || inRoot.back() == '/' || inPath[inRoot.size()] == '/';
    std::error_code error;
    return boundary && fs::equivalent(inPath.substr(0, inRoot.size()), inRoot, error) && !error;
}

} // namespace Velmora::JuceVelmoraLib::SampleImport

namespace Velmora::JuceVelmoraLib {

namespace {

template <class Signature>
void RegisterKept(DeclarativeUI::Signals& ioRegistry, const std::string& inName, DeclarativeUI::SignalType inType,
                  std::map<std::string, std::unique_ptr<boost::signals2::signal<Signature>>, std::less<>>& ioTable)
{
    auto& signal = ioTable[inName];
    if (signal != nullptr)
        return;
    signal = std::make_unique<boost::signals2::signal<Signature>>();
    ioRegistry.RegisterSignal(inName, inType, signal.get());
}

template <class Table, class... Args>
void EmitFrom(const Table& inTable, const std::string& inName, const Args&... inArgs)
{
    if (const auto found = inTable.find(inName); found != inTable.end() && found->second != nullptr)
        (*found->second)(inArgs...);
}

} // namespace

SampleBrowserSettings SampleBrowserSettings::Read(const rapidxml::xml_node<>& inNode, DeclarativeUI::SShared& ioShared)
{
    const WidgetAttributeReader reader(inNode, ioShared);
    SampleBrowserSettings settings;
    if (auto* manager = static_cast<WrapperLib::ISamplesManager*>(ioShared.mSamplesManager))
        settings.mSampleRoot = manager->GetFactorySamplesFolder();
    for (const char* required : {"default-bank", "default-sample", "default-user-bank"})
        XMLUtils::RequireAttribute(required, &inNode, reader.GetStyle());
    settings.mDefaultBank = reader.Text("default-bank");
    settings.mDefaultSample = reader.Text("default-sample");
    settings.mDefaultUserBank = reader.Text("default-user-bank");
    settings.mBankSubfolder = WidgetAttributeReader(&inNode, ioShared, false).Text("bank-subfolder");
    return settings;
}

IMessagePopup* FindSharedMessagePopup(DeclarativeUI::SShared& ioShared)
{
    // Missing or of another kind: the same runtime error, not the look-up's own.
    const auto& components = ioShared.GetComponents();
    const auto found = components.find("MessagePopup");
    auto* popup = found != components.end() ? dynamic_cast<MessagePopup*>(found->second) : nullptr;
    if (popup == nullptr)
        throw std::runtime_error("Mandatory component MessagePopup not found");
    return popup;
}

void SampleBrowserButtons::Find(DeclarativeUI::SmartComponent& ioBrowser,
                                DeclarativeUI::ISmartComponentListener& ioListener)
{
    const std::string name = ioBrowser.getName().toStdString();
    mCloseButton = ioBrowser.GetChild(name + "_Close", true);
    mImportFolderButton = ioBrowser.GetChild(name + "_ImportFolder", true);
    mImportSampleButton = ioBrowser.GetChild(name + "_ImportSample", true);
    for (auto* button : {mCloseButton, mImportFolderButton, mImportSampleButton})
        if (button != nullptr)
            button->AddListener(&ioListener);
}

void SampleBrowserButtons::Unlisten(DeclarativeUI::ISmartComponentListener& ioListener)
{
    for (auto* button : {mCloseButton, mImportFolderButton, mImportSampleButton})
        if (button != nullptr)
            button->RemoveListener(&ioListener);
}

void SampleBrowserButtons::Forget(const DeclarativeUI::SmartComponent* inComponent)
{
    for (auto* button : {&mCloseButton, &mImportFolderButton, &mImportSampleButton})
        if (*button == inComponent)
            *button = nullptr;
}

SampleBrowserButtons::Kind SampleBrowserButtons::KindOf(const DeclarativeUI::SmartComponent* inComponent) const
{
    if (inComponent == nullptr)
        return kNone;
    if (inComponent == mCloseButton)
        return kClose;
    if (inComponent == mImportFolderButton)
        return kImportFolder;
    return inComponent == mImportSampleButton ? kImportSample : kNone;
}

bool BrowserSignals::Register(DeclarativeUI::Signals& ioRegistry, const std::string& inName)
{
    for (const auto& entry : mEntries)
    {
        if (inName != entry.mName)
            continue;
        switch (entry.mType)
        {
        case DeclarativeUI::e_void_void:
            RegisterKept(ioRegistry, inName, entry.mType, mVoid);
            break;
        case DeclarativeUI::e_void_int:
            RegisterKept(ioRegistry, inName, entry.mType, mInt);
            break;
        case DeclarativeUI::e_void_string:
            RegisterKept(ioRegistry, inName, entry.mType, mText);
            break;
        default:
            RegisterKept(ioRegistry, inName, DeclarativeUI::e_void_string_int, mTextInt);
            break;
        }
        return true;
    }
    return false;
}

void BrowserSignals::Emit(const std::string& inName)
{
    EmitFrom(mVoid, inName);
}

void BrowserSignals::Emit(const std::string& inName, int inValue)
{
    EmitFrom(mInt, inName, inValue);
}

void BrowserSignals::Emit(const std::string& inName, const std::string& inText)
{
    EmitFrom(mText, inName, inText);
}

void BrowserSignals::Emit(const std::string& inName, const std::string& inText, int inValue)
{
    EmitFrom(mTextInt, inName, inText, inValue);
}

} // namespace Velmora::JuceVelmoraLib
