// Reading "mapping.pref.xml": the mapped parameters, their destinations and the default macros.

#include "Macros/ParamMappingMgr.h"

#include "Params/InstrumentTable.h"

#include "basictools/CException.h"
#include "basictools/CLog.h"
#include "basictools/Resources.h"
#include "basictools/xml_tools.h"

#include <algorithm>
#include <fstream>
#include <set>

namespace Velmora::WrapperLib {

namespace {

constexpr std::string_view kMappingFileName = "mapping.pref.xml";
constexpr std::string_view kRootName = "rootnode";

bool IsMultiPartInstrument(uint32_t inKey)
{
    return inKey == 1 || inKey == 50 || inKey == kPresetPlayerInstrumentKey;
}

bool IsReadable(const std::string& inPath)
{
    return std::ifstream(inPath, std::ios::binary).is_open();
}

std::string RequiredText(const XmlNode& inNode, std::string_view inName)
{
    const rapidxml::xml_attribute<>* attribute = inNode.first_attribute(inName.data(), inName.size());
    xml_tools::CheckRequiredAttribute(attribute, SourceLocationWithoutExtension(__FILE__), __LINE__, inName,
                                      xml_tools::NameOf(inNode));
    return std::string(xml_tools::ValueOf(*attribute));
}

// A count or an index: a number that is not negative.
uint32_t ReadUnsigned(const XmlNode& inNode, std::string_view inName)
{
    const std::string text = RequiredText(inNode, inName);
    const int32_t value = ReadMappingInt(text);
    if (value < 0)
        VELMORA_THROW("[XML] Mapping : attribute " + std::string(inName) + " must not be negative : " + text);
    return static_cast<uint32_t>(value);
}

// A slot's id sizes its list of destinations: far more than there are slots is a damaged file.
constexpr uint32_t kMaxSlotId = 255;

uint32_t ReadSlotId(const XmlNode& inNode)
{
    const uint32_t id = ReadUnsigned(inNode, "id");
    if (id > kMaxSlotId)
        VELMORA_THROW("[XML] Mapping : attribute id must not be more than " + std::to_string(kMaxSlotId) + " : " +
                      std::to_string(id));
    return id;
}

// The document's "rootnode", or the opening error.
const XmlNode& RootOf(const xml_tools::XmlDocumentHolder* inHolder, const std::string& inPath)
{
    const XmlNode* root =
        inHolder != nullptr ? inHolder->GetDocument().first_node(kRootName.data(), kRootName.size()) : nullptr;
    if (root == nullptr)
        VELMORA_THROW("Error on opening mapping XML file : " + inPath);
    return *root;
}

std::string FullName(const std::string& inPrefix, const std::string& inName)
{
    if (inPrefix.empty())
        return inName;
    if (inName.empty())
        return inPrefix;
    return inPrefix + "_" + inName;
}

void CollectLayoutNames(const DestinationList& inDests, std::set<std::string>& ioNames)
{
    for (const MappingDest& dest : inDests)
        for (const MappingLayout& layout : dest.layouts)
            ioNames.insert(layout.name);
}

} // namespace

bool ParamMappingMgr::LoadConfig()
{
    const std::string resources = Resources::GetInstance().GetResourcesFolder();
    const std::string path = resources + "/" + std::string(kMappingFileName);
    const bool multiPart = IsMultiPartInstrument(mMappingSets[kStagingOffset].instrument);
    if (!IsReadable(path))
    {
        VLOG_AT("parameters", CLog::kInfo, " No param mapping file : ", path);
        // The macros' entries come from the instrument, not from the file: without them building
        // the slot would fail on the first macro, and the instance with it.
        if (!multiPart)
            AppendMacroEntries();
        return true;
    }
    try
    {
        if (multiPart)
            ReadInstrumentMacroFiles(resources);

        const std::unique_ptr<xml_tools::XmlDocumentHolder> document = xml_tools::ReadParsedXml(path);
        if (!LoadMappedParams(RootOf(document.get(), path), {}, 0))
            VELMORA_THROW("Load mapped parameter failed on file : " + path);
        if (!multiPart)
            AppendMacroEntries();
        CheckControllerNames();
        return true;
    }
    catch (const std::exception& error)
    {
        VLOG("parameters", CLog::kError, "[XML] Error on parse mapping file ", path, " : ", error.what());
    }
    catch (...)
    {
        VLOG("parameters", CLog::kError, "[XML] Error on parse mapping file ", path);
    }
    return false;
}

void ParamMappingMgr::ReadInstrumentMacroFiles(const std::string& inResources)
{
    for (uint32_t key = 0; key < kMappingInstrumentCount; ++key)
    {
        // Two separators before the file name, as the instruments' folders have always been named.
        const std::string path =
            inResources + "/" + GetInstrumentNameFromKey(key, true) + "/resources//" + std::string(kMappingFileName);
        if (!IsReadable(path))
            continue;
        const std::unique_ptr<xml_tools::XmlDocumentHolder> document = xml_tools::ReadParsedXml(path);
        const XmlNode& root = RootOf(document.get(), path);
        LoadDefaultMappingMacros(xml_tools::ChildElements(root, "defaultmappingmacro").front(), *mDefaultMacros,
                                 *mInstrumentData, key);
    }
}

void ParamMappingMgr::AppendMacroEntries()
{
    const size_t count = mMappingSets[kStagingOffset + mCurrentSlot].macroParamIds.size();
    for (size_t i = 0; i < count; ++i)
    {
        MappedParam& entry = mMappedParams.emplace_back();
        entry.name = "Macro" + std::to_string(i + 1) + "_Mapped";
        entry.kind = MappedParam::kDefault;
        entry.destinations.resize(1);
        entry.default_mapping = false;
        entry.block_index = static_cast<int32_t>(i);
        entry.dest_slot = MappedParam::kAnySlot;
    }
}

void ParamMappingMgr::CheckControllerNames() const
{
    std::set<std::string> names;
    for (const std::vector<DefaultMappingMacro>& macros : *mDefaultMacros)
        for (const DefaultMappingMacro& macro : macros)
            CollectLayoutNames(macro.destinations, names);
    for (const MappedParam& param : mMappedParams)
        for (const DestinationList& dests : param.destinations)
            CollectLayoutNames(dests, names);
    for (const std::string& name : names)
        if (std::find(mControllerNames.begin(), mControllerNames.end(), name) == mControllerNames.end())
            VELMORA_THROW("Midi Controller name " + name +
                          " used in mapping.pref.xml not existing in controllers.pref.xml");
}

bool ParamMappingMgr::LoadMappedParams(const XmlNode& inNode, const std::string& inPrefix, int32_t inBlockIndex)
{
    for (XmlNode* child : xml_tools::ChildElements(inNode))
    {
        const std::string fullName = FullName(inPrefix, RequiredText(*child, "name"));
        const std::string_view tag = xml_tools::NameOf(*child);
        if (tag == "block")
        {
            const uint32_t count = ReadUnsigned(*child, "nbblock");
            for (uint32_t i = 0; i < count; ++i)
            {
                const std::string subPrefix = count == 1 ? fullName : fullName + std::to_string(i + 1);
                if (!LoadMappedParams(*child, subPrefix, static_cast<int32_t>(i)))
                    return false;
            }
        }
        else if (tag == "param")
        {
            const XmlNode* instrument = xml_tools::ChildElements(*child, "instrument").front();
            const XmlNode* slot = xml_tools::ChildElements(*child, "slot").front();
            const XmlNode* dest = xml_tools::ChildElements(*child, "dest").front();
            if ((instrument != nullptr) + (slot != nullptr) + (dest != nullptr) != 1)
            {
                VLOG_AT("parameters", CLog::kError, "[XML] Mapping : param ", fullName,
                        " needs exactly one kind of children among instrument, slot and dest");
                return false;
            }

            MappedParam entry;
            entry.name = fullName;
            if (const rapidxml::xml_attribute<>* attribute = child->first_attribute("default_mapping"))
                entry.default_mapping =
                    xml_tools::AttributeValueToBool(xml_tools::ValueOf(*attribute), tag, "default_mapping");
            const std::string destSlot = RequiredText(*child, "dest_slot");
            if (destSlot == "current")
                entry.dest_slot = MappedParam::kCurrentSlot;
            else if (destSlot == "any")
                entry.dest_slot = MappedParam::kAnySlot;
            else
                entry.dest_slot = ReadMappingInt(destSlot);
            for (size_t i = 0; i < entry.slot_prefixes.size(); ++i)
            {
                const std::string name = "prefix_slot" + std::to_string(i);
                if (const rapidxml::xml_attribute<>* attribute = child->first_attribute(name.c_str()))
                    entry.slot_prefixes[i] = xml_tools::ValueOf(*attribute);
            }

            bool loaded = true;
            if (instrument != nullptr)
            {
                entry.kind = MappedParam::kPerInstrument;
                MappedParam& added = mMappedParams.emplace_back(std::move(entry));
                loaded = LoadInstrumentParams(*child, added.destinations, *mDefaultMacros, *mInstrumentData);
            }
            else if (slot != nullptr)
            {
                entry.kind = MappedParam::kPerSlot;
                MappedParam& added = mMappedParams.emplace_back(std::move(entry));
                uint32_t largest = 0;
                for (XmlNode* slotNode : xml_tools::ChildElements(*child, "slot"))
                    largest = std::max(largest, ReadSlotId(*slotNode));
                added.destinations.resize(static_cast<size_t>(largest) + 1);
                for (XmlNode* slotNode : xml_tools::ChildElements(*child, "slot"))
                    if (!LoadDefaultParams(*slotNode, added.destinations[ReadSlotId(*slotNode)], (*mInstrumentData)[0]))
                    {
                        loaded = false;
                        break;
                    }
            }
            else
            {
                entry.kind = MappedParam::kDefault;
                entry.block_index = inBlockIndex;
                entry.dest_slot = MappedParam::kCurrentSlot;
                MappedParam& added = mMappedParams.emplace_back(std::move(entry));
                added.destinations.resize(1);
                LoadDefaultParams(*child, added.destinations[0], (*mInstrumentData)[0]);
            }
            if (!loaded)
                return false;
        }
        else if (tag == "defaultmappingmacro")
        {
            const uint32_t key = mMappingSets[kStagingOffset].instrument;
            if (key < kMappingInstrumentCount)
                LoadDefaultMappingMacros(child, *mDefaultMacros, *mInstrumentData, key);
        }
    }
    return true;
}

} // namespace Velmora::WrapperLib
