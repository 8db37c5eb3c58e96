#include "VST3/OutputMidiManager.h"

#include "basictools/CException.h"
#include "basictools/CLog.h"
#include "basictools/xml_tools.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <filesystem>
#include <set>

namespace Velmora::WrapperLib {

OutputMidiManager::OutputMidiManager(std::unique_ptr<IMidiOutputPortFactory> inFactory)
    : mPortFactory(inFactory ? std::move(inFactory) : std::make_unique<JuceMidiOutputPortFactory>())
{
}

std::vector<std::string> OutputMidiManager::ScanDevices() const
{
    std::vector<std::string> devices = mDeviceLister ? mDeviceLister() : std::vector<std::string>{};
    for (const std::string& name : devices)
        VLOG("midi", CLog::kNotice, "Device found : ", name);
    return devices;
}

namespace {

constexpr std::string_view kParseFunction = "ParseControllerNames";

std::string RequiredName(const rapidxml::xml_node<>& inNode, const std::string& inPath)
{
    const rapidxml::xml_attribute<>* name = inNode.first_attribute("name");
    if (name == nullptr)
        VELMORA_THROW(inPath + ": attribute (name) required not defined on " + inNode.name());
    return std::string(name->value(), name->value_size());
}

void AppendNew(std::vector<std::string>& ioNames, std::vector<std::string> inMore)
{
    for (std::string& name : inMore)
        if (std::find(ioNames.begin(), ioNames.end(), name) == ioNames.end())
            ioNames.push_back(std::move(name));
}

std::vector<std::string> ParseNames(const std::string& inPath, bool inMainFile, std::set<std::string>& ioOpen)
{
    rapidxml::xml_document<> document;
    std::string buffer;
    const rapidxml::xml_node<>* root = nullptr;
    try
    {
        if (xml_tools::ParseFile(inPath, document, buffer))
            root = document.first_node("rootnode");
    }
    catch (const std::exception&)
    {
        root = nullptr;
    }
    if (root == nullptr)
    {
        VLOG("midi", CLog::kError, "[", kParseFunction, "] ", " Error on opening XML file : ", inPath);
        return {};
    }
    if (root->first_node("controller") == nullptr)
    {
        VLOG("midi", CLog::kInfo, "[", kParseFunction, "] ", inPath, ": no MIDI controller.");
        return {};
    }
    std::vector<std::string> names;
    const rapidxml::xml_node<>* defaultController = root->first_node("defaultcontroller");
    if (defaultController == nullptr && inMainFile)
        VELMORA_THROW(inPath + ": node (defaultcontroller) required not defined");
    if (defaultController != nullptr)
        names.push_back(RequiredName(*defaultController, inPath));
    for (const rapidxml::xml_node<>* node = root->first_node("controller"); node != nullptr;
         node = node->next_sibling("controller"))
        names.push_back(RequiredName(*node, inPath));

    namespace fs = std::filesystem;
    const fs::path folder = fs::path(inPath).parent_path();
    for (const rapidxml::xml_node<>* node = root->first_node("include"); node != nullptr;
         node = node->next_sibling("include"))
    {
        const rapidxml::xml_attribute<>* file = node->first_attribute("controllers");
        if (file == nullptr)
            VELMORA_THROW(inPath + ": attribute (controllers) required not defined on include");
        const fs::path name(std::string(file->value(), file->value_size()));
        // A file in the same folder only; a cycle of includes would never end.
        const std::string included = (folder / name).lexically_normal().string();
        if (name.has_parent_path() || name.is_absolute() || name == ".." || ioOpen.count(included) != 0)
        {
            VLOG("midi", CLog::kError, "[", kParseFunction, "] ", inPath, ": include skipped: ", name.string());
            continue;
        }
        ioOpen.insert(included);
        AppendNew(names, ParseNames(included, false, ioOpen));
        ioOpen.erase(included);
    }
    return names;
}

} // namespace

std::vector<std::string> OutputMidiManager::ParseControllerNames(const std::string& inPath, bool inMainFile)
{
    std::set<std::string> open{std::filesystem::path(inPath).lexically_normal().string()};
    return ParseNames(inPath, inMainFile, open);
}

} // namespace Velmora::WrapperLib

namespace Velmora::WrapperLib {

bool OutputMidiManager::OpenPort(const std::string& inPortName)
{
    const juce::MessageManager* messages = juce::MessageManager::getInstanceWithoutCreating();
    if (messages == nullptr || !messages->isThisTheMessageThread())
        return false;
    std::unique_ptr<IControllerPort> port = mPortFactory->OpenPort(inPortName);
    if (port == nullptr)
        return false;
    mControllerPort = std::move(port);
    mCurrentOutputPortName = inPortName;
    return true;
}

void OutputMidiManager::AddControllerDescription(ControllerDescription inDescription)
{
    mControllerDescriptions.push_back(std::move(inDescription));
}

const ControllerDescription* OutputMidiManager::FindController(const std::string& inName) const
{
    const auto found = std::find_if(mControllerDescriptions.begin(), mControllerDescriptions.end(),
                                    [&](const ControllerDescription& inEntry) { return inEntry.mName == inName; });
    return found != mControllerDescriptions.end() ? &*found : nullptr;
}

void OutputMidiManager::HandOverMidiConfig(const JuceVelmoraLib::MidiConfig& inConfig, int /*inCC*/)
{
    mMidiConfig = inConfig;
}

} // namespace Velmora::WrapperLib
