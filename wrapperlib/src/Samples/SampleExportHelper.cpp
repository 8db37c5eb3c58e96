#include "Samples/SampleExportHelper.h"

#include "Samples/SamplesManager.h"

#include "actions/ActionFileParsingHelper.h"

#include "jucevelmoralib/src/core/DeclarativeUI/BasicShared.h"
#include "jucevelmoralib/src/core/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelmoralib/src/core/Utils/XMLUtils.h"

#include "basictools/CException.h"
#include "basictools/CLog.h"
#include "basictools/Resources.h"
#include "basictools/stlutils/Numbers.h"
#include "basictools/xml_tools.h"

#include <filesystem>
#include <string_view>

namespace Velmora::WrapperLib {

namespace {

using xml_tools::NameOf;
using xml_tools::ValueOf;

// Items between ";", empty ones kept.
std::vector<std::string> SplitList(std::string_view inText)
{
    std::vector<std::string> items;
    for (size_t start = 0;;)
    {
        const size_t end = inText.find(';', start);
        items.emplace_back(inText.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos)
            return items;
        start = end + 1;
    }
}

std::string AttributeText(const rapidxml::xml_node<>& inNode, std::string_view inName,
                          const DeclarativeUI::BasicShared& inShared)
{
    return inShared.BasicShared::SubstituteConstants(ValueOf(XMLUtils::RequireAttribute(inName, &inNode, nullptr)));
}

} // namespace

SampleExportHelper::NodeOptions SampleExportHelper::GetAllParametersAndExtensions(
    const rapidxml::xml_node<>& inNode, DeclarativeUI::BasicShared& ioShared,
    const std::function<void(const std::string&, const std::string&)>& inAddPair)
{
    NodeOptions options;
    bool extensionSeen = false;
    for (const rapidxml::xml_attribute<>* attribute = inNode.first_attribute(); attribute != nullptr;
         attribute = attribute->next_attribute())
    {
        const std::string_view name = NameOf(*attribute);
        const std::string_view value = ValueOf(*attribute);
        if (name == "extension")
        {
            extensionSeen = true;
            for (const std::string& item : SplitList(value))
                options.mExtensions.push_back(ioShared.BasicShared::SubstituteConstants(item));
        }
        else if (name == "ignore-export-ext")
            options.mIgnoredExportExtensions = SplitList(value);
        else if (name == "ignore-export-folders")
            options.mIgnoredExportFolders = SplitList(value);
        else if (name == "full-inapp-export")
        {
            // A whole number; above 0 turns it on.
            options.mFullInAppExport = WholeNumber<long long>::Value(value).value_or(0) > 0;
        }
    }
    if (!extensionSeen)
        options.mExtensions = {".wav"};

    UIBuilderUtils::ForEachNode(
        inNode, ioShared, {},
        [&](const rapidxml::xml_node<>& inChild)
        {
            const std::string tag(NameOf(inChild));
            if (tag != "sample")
                VELMORA_THROW("[SAMPLES MANAGER] unknown tag name " + tag);
            if (XMLUtils::GetAttribute("param", &inChild) == nullptr ||
                XMLUtils::GetAttribute("processor_param", &inChild) == nullptr)
                VELMORA_THROW("[SAMPLES MANAGER] missing param id for sample and/or processor path " + tag);
            inAddPair(AttributeText(inChild, "param", ioShared), AttributeText(inChild, "processor_param", ioShared));
            const rapidxml::xml_attribute<>* subfolder = XMLUtils::GetAttribute("export-subfolder", &inChild);
            options.mExportSubfolders.push_back(
                subfolder != nullptr ? ioShared.BasicShared::SubstituteConstants(ValueOf(*subfolder)) : std::string());
        });
    return options;
}

std::optional<SampleExportHelper> SampleExportHelper::GetSampleExportHelperFromXML(const std::string& inPath,
                                                                                   const rapidxml::xml_node<>& inRoot,
                                                                                   DeclarativeUI::BasicShared& ioShared,
                                                                                   uint32_t inInstrumentId)
{
    const std::string folder = std::filesystem::path(inPath).parent_path().string();
    ActionFileParsingHelper::ParseActionConstants(inRoot, ioShared, folder);

    std::optional<SampleExportHelper> result;
    UIBuilderUtils::ForEachNode(
        inRoot, ioShared, {},
        [&](const rapidxml::xml_node<>& inChild)
        {
            const std::string_view tag = NameOf(inChild);
            if (tag == "xmlfile_actions")
            {
                if (result)
                    return;
                const std::string fileName(ValueOf(XMLUtils::RequireAttribute("filename", &inChild, nullptr)));
                std::string path;
                if (!Resources::GetInstance().FindFile(fileName, path))
                {
                    VLOG("description", CLog::kError, "[XML] Could not get file: ", fileName);
                    return;
                }
                const auto document = LoadXmlDocument(path);
                const rapidxml::xml_node<>* root =
                    document != nullptr ? document->GetDocument().first_node("rootnode") : nullptr;
                xml_tools::CheckRequiredNode(root, SourceLocationWithoutExtension(__FILE__), __LINE__, "rootnode");
                if (auto included = GetSampleExportHelperFromXML(path, *root, ioShared, inInstrumentId))
                    result = std::move(included);
            }
            else if (tag == "samplesmanager")
            {
                SampleExportHelper helper;
                NodeOptions options =
                    GetAllParametersAndExtensions(inChild, ioShared,
                                                  [&helper](const std::string& inSample, const std::string& inProcessor)
                                                  {
                                                      helper.mSampleParamNames.push_back(inSample);
                                                      helper.mProcessorParamNames.push_back(inProcessor);
                                                  });
                helper.mIgnoredExportExtensions = std::move(options.mIgnoredExportExtensions);
                helper.mIgnoredExportFolders = std::move(options.mIgnoredExportFolders);
                helper.mExportSubfolders = std::move(options.mExportSubfolders);
                helper.mFullInAppExport = options.mFullInAppExport;
                helper.mSampleExtensions = std::move(options.mExtensions);
                helper.mFactorySamplesFolder = FactorySamplesFolderOf(inInstrumentId);
                result = std::move(helper);
            }
        });
    return result;
}

} // namespace Velmora::WrapperLib
