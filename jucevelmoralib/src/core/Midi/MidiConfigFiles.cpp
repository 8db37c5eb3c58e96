// The ".prefmidi.xml" files, imports, exports and the state text of the MIDI configuration manager.

#include "jucevelmoralib/src/core/Midi/IMidiAssignmentManager.h"
#include "jucevelmoralib/src/core/Utils/XMLUtils.h"

#include "basictools/CLog.h"
#include "basictools/Resources.h"
#include "basictools/stlutils/Numbers.h"
#include "basictools/stlutils/utils.h"
#include "basictools/xml_tools.h"

#include <rapidxml/rapidxml.hpp>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <exception>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <optional>
#include <system_error>
#include <unistd.h>

#undef VELMORA_FILE
#define VELMORA_FILE "jucevelmoralib/src/Midi/MidiConfigFiles.cpp"

namespace Velmora::JuceVelmoraLib {

namespace {

constexpr std::string_view kCategory = "midi";
constexpr std::string_view kXmlCategory = "description";
constexpr std::string_view kRootName = "rootnode";
constexpr std::string_view kConfigsFileName = "plugin.prefmidi.xml";
constexpr std::string_view kControllersFileName = "controllers.prefmidi.xml";
constexpr std::string_view kUserFolderName = "tmp";

using XmlNode = MidiConfigManager::XmlNode;
using XmlAttribute = rapidxml::xml_attribute<>;
using xml_tools::NameOf;
using xml_tools::ValueOf;

// An error line in "midi" naming the operation it comes from.
template <class... Pieces> void LogError(std::string_view inFunction, int inLine, const Pieces&... inPieces)
{
    CLog& log = CLog::GetInstance();
    if (log.IsEnabled(kCategory, CLog::kError))
        log.LogWithLocation(kCategory, CLog::kError, VELMORA_FILE, inLine, inFunction, inPieces...);
}

bool FileExists(const std::string& inPath)
{
    std::error_code error;
    return !inPath.empty() && std::filesystem::is_regular_file(inPath, error);
}

const XmlAttribute* Attribute(const XmlNode& inNode, std::string_view inName)
{
    return XMLUtils::GetAttribute(inName, &inNode);
}

// The C library's decimal integer reading (leading blanks, a sign, the digits; nothing read is 0),
// saturating where it would overflow: atoi.
int32_t ReadInteger(std::string_view inText)
{
    return CNumber<int32_t>::Ato(inText);
}

int32_t ReadInteger(const XmlAttribute* inAttribute, int32_t inDefault)
{
    return inAttribute != nullptr ? ReadInteger(ValueOf(*inAttribute)) : inDefault;
}

// The leading decimal number of the text, as atof reads it; 0 when there is none.
double ReadDecimal(std::string_view inText)
{
    return CNumber<double>::Ato(inText);
}

std::string FormatUnit(double inValue)
{
    char buffer[32];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof(buffer), inValue, std::chars_format::fixed, 6);
    return error == std::errc() ? std::string(buffer, end) : std::string("0.000000");
}

// The file's text ("" for a missing file); nothing when the file is there but could not be read.
std::optional<std::string> ReadConfigText(const std::string& inPath)
{
    std::string text;
    int error = 0;
    if (ReadWholeFile(inPath, text, &error) == FileReadResult::kFailed && error != ENOENT && error != ENOTDIR)
        return std::nullopt;
    return text;
}

// The first top-level "rootnode" of the text, or null when it is empty or has none. A malformed
// text throws.
const XmlNode* ParseRootNode(const std::string& inText, const std::string& inPath,
                             xml_tools::XmlDocumentHolder& ioHolder)
{
    if (inText.empty())
        return nullptr;
    ioHolder.Parse(inText, inPath);
    return xml_tools::ChildElements(ioHolder.GetDocument(), kRootName).front();
}

// The same for a file, or null when it is missing or could not be read.
const XmlNode* ReadRootNode(const std::string& inPath, xml_tools::XmlDocumentHolder& ioHolder)
{
    const std::optional<std::string> text = ReadConfigText(inPath);
    return text ? ParseRootNode(*text, inPath, ioHolder) : nullptr;
}

// Whether the file takes writes as it stands: one that is not there yet does. A read-only file is
// refused here, since the write beside it and the rename over it would replace it all the same.
bool CanBeOpenedForWriting(const std::string& inPath)
{
    const int file = ::open(inPath.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (file < 0)
        return errno == ENOENT;
    ::close(file);
    return true;
}

// The name shortened, at a character boundary, to leave room for the suffix, then the suffix.
std::string WithSuffix(std::string_view inName, const std::string& inSuffix)
{
    const size_t room = MidiConfig::kMaxNameLength - inSuffix.size();
    if (inName.size() > room)
    {
        size_t cut = room;
        while (cut > 0 && (static_cast<unsigned char>(inName[cut]) & 0xC0) == 0x80)
            --cut;
        inName = inName.substr(0, cut);
    }
    return std::string(inName) + inSuffix;
}

std::string FileKey(const std::string& inPath)
{
    return std::filesystem::path(inPath).lexically_normal().string();
}

// One "assignment" element into the configuration; a refused element is logged and skipped.
void ReadAssignment(MidiConfig& ioConfig, const XmlNode& inNode, const MidiConfigManager::ParamNameResolver& inResolver,
                    const std::function<bool(uint32_t)>& inIsKnownParam)
{
    constexpr std::string_view kFunction = "GetMidiConfigsFromXmlDocument";
    const XmlAttribute* paramIdAttribute = Attribute(inNode, "paramid");
    const XmlAttribute* paramAttribute = Attribute(inNode, "param");
    const XmlAttribute* nrpnAttribute = Attribute(inNode, "nrpn");
    const XmlAttribute* takeoverAttribute = Attribute(inNode, "takeover");
    const XmlAttribute* onlyIfChangedAttribute = Attribute(inNode, "onlyifchanged");

    const int32_t controller = ReadInteger(Attribute(inNode, "controller"), -1);
    const AssignmentKind kind = nrpnAttribute != nullptr ? AssignmentKind::kNrpn : AssignmentKind::kRpn;
    const int32_t number =
        nrpnAttribute != nullptr ? ReadInteger(nrpnAttribute, -1) : ReadInteger(Attribute(inNode, "rpn"), -1);
    const int32_t channel = ReadInteger(Attribute(inNode, "channel"), -1);
    const XmlAttribute* minAttribute = Attribute(inNode, "min");
    const XmlAttribute* maxAttribute = Attribute(inNode, "max");
    const double min = std::max(minAttribute != nullptr ? ReadDecimal(ValueOf(*minAttribute)) : 0.0, 0.0);
    const double max = std::min(maxAttribute != nullptr ? ReadDecimal(ValueOf(*maxAttribute)) : 1.0, 1.0);
    const bool relative = ReadInteger(Attribute(inNode, "isrelative"), 0) == 1;
    const bool ignore = ReadInteger(Attribute(inNode, "ignore"), 0) == 1;
    const bool onlyIfChanged = onlyIfChangedAttribute != nullptr &&
                               xml_tools::AttributeValueToBool(ValueOf(*onlyIfChangedAttribute), NameOf(inNode),
                                                               NameOf(*onlyIfChangedAttribute));
    const bool editable = ReadInteger(Attribute(inNode, "editable"), 0) != 0;
    const bool nonExclusive = ReadInteger(Attribute(inNode, "non-exclusive-param-assignment"), 0) != 0;
    const bool sendRpnByAction = ReadInteger(Attribute(inNode, "sendrpnbyaction"), 0) != 0;

    if (paramIdAttribute != nullptr && paramAttribute != nullptr)
        return LogError(kFunction, __LINE__, " Can't have both 'param' and 'paramid' attributes.");
    uint32_t paramId = kNoMidiParamId;
    // Written as a signed number (-1 for none): every identifier reads back.
    if (paramIdAttribute != nullptr)
        paramId = static_cast<uint32_t>(ReadInteger(ValueOf(*paramIdAttribute)));
    else if (paramAttribute != nullptr)
    {
        if (!inResolver)
            return LogError(kFunction, __LINE__, "Can't use a param name in that context. Please use paramid instead.");
        paramId = inResolver(ValueOf(*paramAttribute));
        if (paramId == kNoMidiParamId)
            return LogError(kFunction, __LINE__, "Can't load param name ", ValueOf(*paramAttribute));
    }
    int32_t takeover = kTakeoverNone;
    if (takeoverAttribute != nullptr && !TakeoverModeFromName(ValueOf(*takeoverAttribute), takeover))
        return LogError(kFunction, __LINE__, " Unknown takeover mode : ", ValueOf(*takeoverAttribute));
    if (controller != -1 && number != -1)
        return LogError(kFunction, __LINE__, " Error : We cannot have CC and RPN/NRPN assigned to the same param");
    if (controller == -1 && number == -1)
        return;

    // Unchecked numbers would alias other keys (CC 130 on channel 0 is channel 1's CC 0) and unknown
    // identifiers would reach the audio path.
    if (channel < 0 || channel >= MidiAssignmentConfig::kNbChannels)
        return LogError(kFunction, __LINE__, " Error : assignment skipped, channel ",
                        Attribute(inNode, "channel") != nullptr ? std::to_string(channel) : "missing",
                        " is not one of 0..15");
    if (number != -1 && (number < 0 || number > MidiAssignmentConfig::kMaxRpnValue))
        return LogError(kFunction, __LINE__, " Error : assignment skipped, RPN/NRPN ", number,
                        " is not one of 0..16383");
    if (controller != -1 && (controller < 0 || controller >= MidiAssignmentConfig::kNbControllersPerChannel))
        return LogError(kFunction, __LINE__, " Error : assignment skipped, CC ", controller, " is not one of 0..129");
    if (paramId != kNoMidiParamId && !inIsKnownParam(paramId))
        return LogError(kFunction, __LINE__, " Error : assignment skipped, paramid ",
                        paramIdAttribute != nullptr ? std::string(ValueOf(*paramIdAttribute)) : std::to_string(paramId),
                        " is not a parameter");

    const int ch = static_cast<int>(channel);
    if (number != -1)
    {
        constexpr int kSteps = MidiAssignmentConfig::kMaxRpnValue;
        NrpnAssignment values;
        values.mSendRpnByAction = sendRpnByAction;
        values.mParamId = paramId;
        values.mMin = static_cast<uint16_t>(MidiConfig::QuantizeUnit(min, kSteps, 0));
        values.mMax = static_cast<uint16_t>(MidiConfig::QuantizeUnit(max, kSteps, kSteps));
        values.mEditable = editable;
        values.mNonExclusive = nonExclusive;
        ioConfig.AssignNrpn(static_cast<int>(number), ch, kind, values);
        return;
    }
    const int cc = static_cast<int>(controller);
    if (cc == 0 || cc == 32)
        LogError(kFunction, __LINE__, " Error : CC ", cc,
                 " is used internally for playlist/song selection. Please use another CC");
    else if (cc >= 120)
        LogError(kFunction, __LINE__,
                 " Error : CC >= 120 are used internally for VST3 Program Changes. Please use another CC.");
    ioConfig.AssignCC(cc, ch, paramId, ignore, onlyIfChanged);
    ioConfig.SetCCRange(cc, ch, min, max);
    CCAssignment& entry = *ioConfig.FindCC(cc, ch);
    entry.mRelative = relative ? 1 : 0;
    entry.mTakeover = takeover;
    entry.mEditable = editable;
    entry.mNonExclusive = nonExclusive;
}

XmlNode& AppendElement(MidiConfigManager::XmlDocument& ioDocument, XmlNode& ioParent, const char* inName)
{
    XmlNode* node = ioDocument.allocate_node(rapidxml::node_element, inName);
    ioParent.append_node(node);
    return *node;
}

void WriteAssignmentNode(MidiConfigManager::XmlDocument& ioDocument, XmlNode& ioConfig, const char* inNumberName,
                         int inNumber, int inChannel, uint32_t inParamId, bool inRelative, double inMin, double inMax,
                         bool inEditable)
{
    XmlNode& node = AppendElement(ioDocument, ioConfig, "assignment");
    xml_tools::AddAttribute(ioDocument, node, inNumberName, std::to_string(inNumber));
    xml_tools::AddAttribute(ioDocument, node, "paramid", std::to_string(static_cast<int32_t>(inParamId)));
    if (inRelative)
        xml_tools::AddAttribute(ioDocument, node, "isrelative", "1");
    if (inMin != 0.0)
        xml_tools::AddAttribute(ioDocument, node, "min", FormatUnit(inMin));
    if (inMax != 1.0)
        xml_tools::AddAttribute(ioDocument, node, "max", FormatUnit(inMax));
    xml_tools::AddAttribute(ioDocument, node, "channel", std::to_string(inChannel));
    if (inEditable)
        xml_tools::AddAttribute(ioDocument, node, "editable", "1");
}

void AddNameAndFactory(MidiConfigManager::XmlDocument& ioDocument, XmlNode& ioNode, std::string_view inName,
                       bool inFactory)
{
    xml_tools::AddAttribute(ioDocument, ioNode, "name", inName);
    xml_tools::AddAttribute(ioDocument, ioNode, "factory", inFactory ? "1" : "0");
}

// Builds a document below a new "rootnode" and writes it to the file (through a temporary file renamed
// over it). Failures are logged with the operation's name and give false.
bool WriteDocument(std::string_view inFunction, const std::string& inPath,
                   const std::function<void(MidiConfigManager::XmlDocument&, XmlNode&)>& inFill)
{
    try
    {
        rapidxml::xml_document<> document;
        XmlNode* root = xml_tools::CreateDocument(&document);
        if (root == nullptr)
        {
            LogError(inFunction, __LINE__, " Error on opening XML document.");
            return false;
        }
        inFill(document, *root);
        if (!xml_tools::SaveDocument(inPath, &document))
        {
            LogError(inFunction, __LINE__, " Failed to save midi config pref on file ", inPath);
            return false;
        }
        return true;
    }
    catch (const std::exception& error)
    {
        VLOG(kXmlCategory, CLog::kError, "[XML] Error on write midi config file ", inPath, " : ", error.what());
    }
    return false;
}

// Whether a stored CC table agrees with one read back from its text on what the text carries: the
// assigned entries with their parameter, relative flag and range. Takeover and the other flags are
// not written, so a stored configuration using them would otherwise never match its own text.
bool SameWrittenCCAssignments(const MidiConfig::CCTable& inStored, const MidiConfig::CCTable& inRead)
{
    const auto assigned = [](const auto& inEntry) { return inEntry.second.mParamId != kNoMidiParamId; };
    if (std::count_if(inStored.begin(), inStored.end(), assigned) !=
        std::count_if(inRead.begin(), inRead.end(), assigned))
        return false;
    for (const auto& [key, stored] : inStored)
    {
        if (stored.mParamId == kNoMidiParamId)
            continue;
        const auto read = inRead.find(key);
        if (read == inRead.end() || read->second.mParamId != stored.mParamId ||
            (read->second.mRelative != 0) != (stored.mRelative != 0) || read->second.mMin != stored.mMin ||
            read->second.mMax != stored.mMax)
            return false;
    }
    return true;
}

} // namespace

// ---- Paths ----

std::string MidiConfigManager::GetFactoryMidiConfigsPath()
{
    const std::string folder = Resources::GetInstance().GetResourcesFolder();
    return folder.empty() ? std::string() : JoinPath(RemoveTrailingSeparators(folder), kConfigsFileName);
}

// The user's files are named in the user data folder even when it cannot be had at the moment (a
// folder that cannot be looked into): the check for the file then fails and its load counts as a
// failed read, where an empty path would pass for no file and the next save would write over it.
std::string MidiConfigManager::GetUserMidiConfigsPath()
{
    const std::string folder = Resources::GetInstance().GetIntendedUserDataFolder();
    return folder.empty() ? std::string() : JoinPath(JoinPath(folder, kUserFolderName), kConfigsFileName);
}

std::string MidiConfigManager::GetUserControllerConfigsPath()
{
    const std::string folder = Resources::GetInstance().GetIntendedUserDataFolder();
    return folder.empty() ? std::string() : JoinPath(JoinPath(folder, kUserFolderName), kControllersFileName);
}

// ---- Reading ----

void MidiConfigManager::GetMidiConfigsFromXmlDocument(ConfigList& outConfigs, const XmlNode* inFirstNode,
                                                      const ParamNameResolver& inResolver) const
{
    const std::function<bool(uint32_t)> isKnownParam = [this](uint32_t inParamId) { return IsKnownParamId(inParamId); };
    for (const XmlNode* node = inFirstNode; node != nullptr; node = node->next_sibling())
    {
        if (node->type() != rapidxml::node_element || NameOf(*node) != "midiconfig")
            continue;
        const XmlAttribute* name = Attribute(*node, "name");
        if (name == nullptr)
            continue;
        MidiConfig& config = outConfigs.emplace_back();
        config.mName = MidiConfig::CutName(ValueOf(*name));
        config.mFactory = ReadInteger(Attribute(*node, "factory"), 0) > 0;
        config.mReadOnly = ReadInteger(Attribute(*node, "readonly"), 0) > 0;
        config.mModified = false;

        size_t ccCount = 0;
        size_t rpnCount = 0;
        size_t nrpnCount = 0;
        for (const XmlNode* assignment : xml_tools::ChildElements(*node, "assignment"))
        {
            if (Attribute(*assignment, "nrpn") != nullptr)
                ++nrpnCount;
            else if (Attribute(*assignment, "rpn") != nullptr)
                ++rpnCount;
            else
                ++ccCount;
        }
        config.mCCAssignments.reserve(ccCount);
        config.mRpnAssignments.reserve(rpnCount);
        config.mNrpnAssignments.reserve(nrpnCount);
        config.mParamIndex.reserve(ccCount + rpnCount + nrpnCount);
        for (const XmlNode* assignment : xml_tools::ChildElements(*node, "assignment"))
            ReadAssignment(config, *assignment, inResolver, isKnownParam);
    }
}

bool MidiConfigManager::LoadMIDIConfigs(const std::string& inPath, bool inFallback, const ParamNameResolver& inResolver,
                                        bool inUserFile)
{
    constexpr std::string_view kFunction = "LoadMIDIConfigs";
    const bool factoryFile = !inFallback && !inUserFile;
    const std::string key = FileKey(inPath);
    mInvalidFiles.erase(key);
    // Set once the file gave text: a failure from there on is text the load could not understand.
    bool readingText = false;
    try
    {
        xml_tools::XmlDocumentHolder holder;
        const std::optional<std::string> text = ReadConfigText(inPath);
        if (text)
            mUnreadFiles.erase(key);
        else
            mUnreadFiles.insert(key);
        readingText = text && !text->empty();
        const XmlNode* root = text ? ParseRootNode(*text, inPath, holder) : nullptr;
        if (root == nullptr)
        {
            if (readingText)
                mInvalidFiles.insert(key);
            LogError(kFunction, __LINE__, " Error on opening XML file : filename_plug_prefmidi = ", inPath);
            return false;
        }
        ConfigList records;
        GetMidiConfigsFromXmlDocument(records, root->first_node(), inResolver);
        const std::string folder(GetParentFolder(inPath));
        for (const XmlNode* include : xml_tools::ChildElements(*root, "include"))
        {
            const std::string included =
                JoinPath(folder, xml_tools::GetRequiredAttributeString(*include, "controllers"));
            xml_tools::XmlDocumentHolder includedHolder;
            if (const XmlNode* includedRoot = ReadRootNode(included, includedHolder))
                GetMidiConfigsFromXmlDocument(records, includedRoot->first_node(), inResolver);
        }
        // Not with the user's edits: laid over them again, the product's own entries would undo the
        // edits of its layouts at every start.
        if (inFallback && !inUserFile && FileExists(mProductLayoutsPath))
        {
            xml_tools::XmlDocumentHolder productHolder;
            if (const XmlNode* productRoot = ReadRootNode(mProductLayoutsPath, productHolder))
                GetMidiConfigsFromXmlDocument(records, productRoot->first_node(), inResolver);
        }

        for (MidiConfig& record : records)
        {
            if (inFallback || factoryFile)
                record.mFactory = true;
            if (factoryFile)
            {
                if (record.mName == "Default")
                    record.mName = "Generic";
                if (record.mName != GetFamilyDefaultConfigName(0) && record.mName != GetFamilyDefaultConfigName(1) &&
                    record.mName != GetFamilyDefaultConfigName(2))
                {
                    LogError(kFunction, __LINE__, "The factory midi config ", record.mName,
                             " is not recognized as one of the expected layout");
                    return false;
                }
            }
            if (inUserFile && !inFallback && record.mName == "Empty")
                continue;
            const MidiConfigId id{record.mName, record.mFactory};
            if (inFallback && inUserFile)
                UpdateEditableAssignments(id, record, true);
            else
                StoreMidiConfig(id, record, inFallback);
        }
        if (factoryFile && !HasMidiConfig({"Empty", true}))
        {
            MidiConfig empty;
            empty.mName = "Empty";
            empty.mFactory = true;
            StoreMidiConfig({empty.mName, true}, empty, false);
        }
        if (inFallback && inUserFile)
        {
            const std::string current = mCurrentFallbackConfigName;
            SetCurrentFallbackMidiConfigName(current);
            return true;
        }

        if (const XmlNode* defaultConfig = xml_tools::ChildElements(*root, "defaultmidiconfig").front())
        {
            const XmlAttribute* name = Attribute(*defaultConfig, "name");
            const XmlAttribute* factory = Attribute(*defaultConfig, "factory");
            const std::string defaultName = name != nullptr ? std::string(ValueOf(*name)) : std::string();
            if (inFallback)
                SetCurrentFallbackMidiConfigName(defaultName);
            else if (inUserFile)
            {
                mDefaultMidiConfig = {defaultName, factory != nullptr && xml_tools::AttributeValueToBool(
                                                                             ValueOf(*factory), NameOf(*defaultConfig),
                                                                             NameOf(*factory))};
                SetCurrentMidiConfigName(mDefaultMidiConfig);
            }
        }
        for (const XmlNode* controllerDefault : xml_tools::ChildElements(*root, "defaultconfigcontrollers"))
        {
            const std::string controller =
                xml_tools::GetRequiredAttributeString(*controllerDefault, "midicontrollername");
            const std::string config = xml_tools::GetRequiredAttributeString(*controllerDefault, "config");
            mUserDefaultConfigNames[static_cast<size_t>(GetMidiControllerIndex(controller))] = config;
        }
        return true;
    }
    catch (const std::exception& error)
    {
        if (readingText)
            mInvalidFiles.insert(key);
        VLOG(kXmlCategory, CLog::kError, "[XML] Error on parse midi config file ", inPath, " : ", error.what());
    }
    return false;
}

bool MidiConfigManager::LoadMIDIConfigs(const std::string& inPath, bool inFactoryFile)
{
    const bool loaded = LoadMIDIConfigs(inPath, false, {}, !inFactoryFile);
    if (!loaded && inFactoryFile)
        LogError("LoadMIDIConfigs", __LINE__, "Failed to load factory MIDI Config on file ", inPath);
    return loaded;
}

bool MidiConfigManager::LoadFallbackMIDIConfigs(const std::string& inPath, const ParamNameResolver& inResolver,
                                                bool inUserFile)
{
    const bool loaded = LoadMIDIConfigs(inPath, true, inResolver, inUserFile);
    if (!loaded)
        LogError("LoadFallbackMIDIConfigs", __LINE__, "Failed to load controller MIDI Config on file ", inPath);
    return loaded;
}

bool MidiConfigManager::LoadUserMIDIConfigs(bool inWithFactoryFile)
{
    bool loaded = true;
    if (inWithFactoryFile)
    {
        const std::string factoryPath = GetFactoryMidiConfigsPath();
        if (!IsClearlyAbsent(factoryPath))
            loaded = LoadMIDIConfigs(factoryPath, true) && loaded;
    }
    const std::string userPath = GetUserMidiConfigsPath();
    if (IsClearlyAbsent(userPath))
        return loaded;
    if (inWithFactoryFile)
        return LoadMIDIConfigs(userPath, false) && loaded;
    // A re-read for what other instances saved meanwhile: the file's default configuration is selected
    // at the start only, so the configuration the user works on, with its unsaved edits, stays current.
    const std::string currentName = mCurrentConfigName;
    const MidiConfig current = mCurrentConfig;
    loaded = LoadMIDIConfigs(userPath, false) && loaded;
    mCurrentConfigName = currentName;
    mCurrentConfig = current;
    PublishLookup();
    return loaded;
}

bool MidiConfigManager::ImportMIDIConfigFromFile(const std::string& inPath, std::string& outName)
{
    constexpr std::string_view kFunction = "ImportMIDIConfigFromFile";
    outName.clear();
    ConfigList records;
    try
    {
        xml_tools::XmlDocumentHolder holder;
        const XmlNode* root = xml_tools::LoadXmlFile(inPath, holder) ? holder.GetFirstElement() : nullptr;
        if (root == nullptr)
        {
            LogError(kFunction, __LINE__, " Error on opening XML file : filename_plug_prefmidi = ", inPath);
            return false;
        }
        GetMidiConfigsFromXmlDocument(records, root->first_node(), {});
    }
    catch (const std::exception& error)
    {
        VLOG(kXmlCategory, CLog::kError, "[XML] Error on parse midi config file ", inPath, " : ", error.what());
        return false;
    }
    for (MidiConfig& record : records)
    {
        // Stored as a user configuration, so the collision test asks about user configurations.
        record.mFactory = false;
        std::string name = record.mName;
        while (HasMidiConfig({name, false}) && name.size() <= 99)
            name += "_1";
        name = MidiConfig::CutName(name);
        // A name with no room left for "_1" ends in the first free number instead: an import never
        // replaces a user configuration.
        for (int number = 1; HasMidiConfig({name, false}); ++number)
            name = WithSuffix(record.mName, "_" + std::to_string(number));
        record.mName = name;
        StoreMidiConfig({record.mName, false}, record, false);
        outName = record.mName;
    }
    if (records.size() > 1)
        outName.clear();
    return true;
}

bool MidiConfigManager::SetCurrentMidiConfigFromXml(std::string_view inText)
{
    // The parser stops at a NUL: it would silently take the text's prefix for the whole.
    if (inText.find('\0') != std::string_view::npos)
    {
        VLOG(kCategory, CLog::kError, "MIDI configuration state text refused: it holds a NUL character");
        return false;
    }
    ConfigList records;
    try
    {
        const xml_tools::XmlDocumentHolder holder = xml_tools::ParseString(inText);
        if (const XmlNode* root = holder.GetFirstElement())
            GetMidiConfigsFromXmlDocument(records, root->first_node(), {});
    }
    catch (const std::exception& error)
    {
        VLOG(kXmlCategory, CLog::kError, "[XML] Error on parse midi config state text : ", error.what());
        return false;
    }
    if (records.empty())
        return false;
    MidiConfig& read = records.front();
    const int index = FindMidiConfig({read.mName, read.mFactory}, mConfigs);
    if (index != -1 &&
        SameWrittenCCAssignments(mConfigs[static_cast<size_t>(index)].mCCAssignments, read.mCCAssignments))
    {
        SetCurrentMidiConfigName({read.mName, read.mFactory});
    }
    else
    {
        read.mFactory = false;
        read.mModified = true;
        mCurrentConfigName = read.mName;
        mCurrentConfig = std::move(read);
        PublishLookup();
    }
    NotifyConfigChanged();
    return true;
}

// ---- Writing ----

void MidiConfigManager::WriteMidiConfigNode(XmlDocument& ioDocument, XmlNode& ioParent, const MidiConfig& inConfig,
                                            bool inControllerLayout)
{
    XmlNode& node = AppendElement(ioDocument, ioParent, "midiconfig");
    AddNameAndFactory(ioDocument, node, inConfig.mName, inConfig.mFactory);
    constexpr double kCCSteps = MidiAssignmentConfig::kMaxCCValue;
    for (int channel = 0; channel < MidiAssignmentConfig::kNbChannels; ++channel)
        for (int cc = 0; cc < MidiAssignmentConfig::kNbControllersPerChannel; ++cc)
        {
            const CCAssignment* entry = inConfig.FindCC(cc, channel);
            if (entry == nullptr || (inControllerLayout ? !entry->mEditable : entry->mParamId == kNoMidiParamId))
                continue;
            WriteAssignmentNode(ioDocument, node, "controller", cc, channel, entry->mParamId, entry->mRelative != 0,
                                entry->mMin / kCCSteps, entry->mMax / kCCSteps, inControllerLayout);
        }
    if (!inControllerLayout)
        return;
    constexpr double kRpnSteps = MidiAssignmentConfig::kMaxRpnValue;
    constexpr int kNumbers = MidiAssignmentConfig::kNbRpnNumbers;
    for (const AssignmentKind kind : {AssignmentKind::kNrpn, AssignmentKind::kRpn})
    {
        // In key order, so that a saved file does not depend on the hash table's order.
        std::vector<std::pair<int32_t, const NrpnAssignment*>> entries;
        for (const auto& [key, entry] : inConfig.GetNrpnTable(kind))
            if (entry.mEditable)
                entries.emplace_back(key, &entry);
        std::sort(entries.begin(), entries.end());
        for (const auto& [key, entry] : entries)
            WriteAssignmentNode(ioDocument, node, kind == AssignmentKind::kNrpn ? "nrpn" : "rpn", key % kNumbers,
                                key / kNumbers, entry->mParamId, false, entry->mMin / kRpnSteps,
                                entry->mMax / kRpnSteps, true);
    }
}

bool MidiConfigManager::SaveMIDIConfigs(const std::string& inPath, bool inFallback)
{
    // The lists hold none of what a file that could not be read holds: it is not written over. One
    // that has clearly gone since holds nothing that could be lost.
    if (mUnreadFiles.contains(FileKey(inPath)) && IsClearlyAbsent(inPath))
        mUnreadFiles.erase(FileKey(inPath));
    if (mUnreadFiles.contains(FileKey(inPath)))
    {
        LogError("SaveMIDIConfigs", __LINE__, " Not saved: ", inPath,
                 " could not be read, and is left as it is until it is read again");
        return false;
    }
    if (inFallback)
        CommitCurrentConfig(true);
    // The user files live in a folder of their own that may not exist yet.
    std::error_code ignored;
    if (const std::string_view folder = GetParentFolder(inPath); !folder.empty())
        std::filesystem::create_directories(std::string(folder), ignored);
    if (!CanBeOpenedForWriting(inPath))
    {
        LogError("SaveMIDIConfigs", __LINE__, " Failed to save midi config pref on file ", inPath);
        return false;
    }
    if (!KeepInvalidFileAside(inPath))
        return false;
    return WriteDocument(
        "SaveMIDIConfigs", inPath,
        [&](XmlDocument& ioDocument, XmlNode& ioRoot)
        {
            xml_tools::AddAttribute(ioDocument, ioRoot, "version", "2");
            if (!inFallback)
            {
                XmlNode& defaultConfig = AppendElement(ioDocument, ioRoot, "defaultmidiconfig");
                xml_tools::AddAttribute(ioDocument, defaultConfig, "deprecated", "1");
                AddNameAndFactory(ioDocument, defaultConfig, mDefaultMidiConfig.mName, mDefaultMidiConfig.mFactory);
                for (int index = 0; index < kNbMidiControllerNames; ++index)
                {
                    const std::string& config = mUserDefaultConfigNames[static_cast<size_t>(index)];
                    if (config.empty())
                        continue;
                    XmlNode& node = AppendElement(ioDocument, ioRoot, "defaultconfigcontrollers");
                    xml_tools::AddAttribute(ioDocument, node, "midicontrollername", GetMidiControllerName(index));
                    xml_tools::AddAttribute(ioDocument, node, "config", config);
                }
            }
            for (const MidiConfig& config : inFallback ? mFallbackConfigs : mConfigs)
                if (inFallback || !config.mFactory)
                    WriteMidiConfigNode(ioDocument, ioRoot, config, inFallback);
        });
}

bool MidiConfigManager::KeepInvalidFileAside(const std::string& inPath)
{
    if (!mInvalidFiles.contains(FileKey(inPath)))
        return true;
    std::error_code error;
    const std::string aside = SetFileAside(inPath, inPath + ".invalid", error);
    if (error)
    {
        LogError("SaveMIDIConfigs", __LINE__, " Not saved: the invalid file ", inPath,
                 " could not be moved aside: ", error.message());
        return false;
    }
    if (!aside.empty())
        VLOG(kCategory, CLog::kWarning, "The invalid file ", inPath, " is kept as ", aside);
    mInvalidFiles.erase(FileKey(inPath));
    return true;
}

bool MidiConfigManager::SaveAllMIDIConfigs()
{
    const bool configsSaved = SaveMIDIConfigs(GetUserMidiConfigsPath(), false);
    const bool layoutsSaved = SaveMIDIConfigs(GetUserControllerConfigsPath(), true);
    return configsSaved && layoutsSaved;
}

bool MidiConfigManager::SaveMidiConfigToFile(MidiConfig inConfig, const std::string& inPath, bool)
{
    if (!IsClearlyAbsent(inPath))
        LoadMIDIConfigs(inPath, inConfig.mFactory);
    const MidiConfigId id{inConfig.mName, inConfig.mFactory};
    const bool present = HasMidiConfig(id);
    // Both variants fill the configuration list: the selection and the save below work on it.
    StoreMidiConfig(id, inConfig, false);
    SetCurrentMidiConfigName(id);
    CommitCurrentConfig(false);
    // A file that was not written does not hold the configuration: it stays marked as unsaved, as the
    // toolbar shows it, and the save stays on offer.
    if (!SaveMIDIConfigs(inPath, false) && !mCurrentConfig.mFactory)
        mCurrentConfig.mModified = true;
    return present;
}

bool MidiConfigManager::SaveMidiConfig(MidiConfig inConfig, bool inToFactoryFile)
{
    const std::string path = inToFactoryFile ? GetFactoryMidiConfigsPath() : GetUserMidiConfigsPath();
    return SaveMidiConfigToFile(std::move(inConfig), path, inToFactoryFile);
}

bool MidiConfigManager::ExportCurrentMIDIConfigOnFile(const std::string& inPath, std::string_view inName) const
{
    return WriteDocument("ExportCurrentMIDIConfigOnFile", inPath,
                         [&](XmlDocument& ioDocument, XmlNode& ioRoot)
                         {
                             MidiConfig exported = mCurrentConfig;
                             exported.mName = MidiConfig::CutName(inName);
                             exported.mFactory = false;
                             WriteMidiConfigNode(ioDocument, ioRoot, exported, false);
                         });
}

std::string MidiConfigManager::GetCurrentMidiConfigAsXml() const
{
    try
    {
        rapidxml::xml_document<> document;
        XmlNode* root = xml_tools::CreateDocument(&document);
        WriteMidiConfigNode(document, *root, mCurrentConfig, false);
        return xml_tools::PrintNode(document);
    }
    catch (const std::exception& error)
    {
        VLOG(kCategory, CLog::kError, "MIDI configuration state text not written: ", error.what());
    }
    return {};
}

} // namespace Velmora::JuceVelmoraLib
