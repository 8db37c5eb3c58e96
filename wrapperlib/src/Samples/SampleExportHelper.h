#pragma once

#include <rapidxml/rapidxml.hpp>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Velmora::DeclarativeUI {
class BasicShared;
}

namespace Velmora::WrapperLib {

// How an instrument's samples travel with exported, imported and hardware-sent presets, as the
// "samplesmanager" node of its actions file describes them. The lists are aligned by "sample" node.
struct SampleExportHelper
{
    std::vector<std::string> mSampleParamNames;
    std::vector<std::string> mProcessorParamNames;
    std::vector<std::string> mIgnoredExportExtensions;
    std::vector<std::string> mIgnoredExportFolders;
    std::vector<std::string> mExportSubfolders;
    std::string mFactorySamplesFolder;
    bool mFullInAppExport = false;
    // The extensions a sample file may have (lower case, with the dot): only such files travel.
    std::vector<std::string> mSampleExtensions;

    // The description of the last "samplesmanager" node of an actions file (also inside files it
    // includes through "xmlfile_actions", found in the resource folders); none without such a node.
    // The factory folder is the one of that instrument. Malformed nodes throw CException.
    static std::optional<SampleExportHelper> GetSampleExportHelperFromXML(const std::string& inPath,
                                                                          const rapidxml::xml_node<>& inRoot,
                                                                          DeclarativeUI::BasicShared& ioShared,
                                                                          uint32_t inInstrumentId);

    // What one "samplesmanager" node declares, beside the sample pairs.
    struct NodeOptions
    {
        std::vector<std::string> mExtensions;
        std::vector<std::string> mIgnoredExportExtensions;
        std::vector<std::string> mIgnoredExportFolders;
        std::vector<std::string> mExportSubfolders;
        bool mFullInAppExport = false;
    };

    // The common reader of a "samplesmanager" node: its attributes, then each "sample" child (after
    // the walk expands groups, loops and templates) with its "param" and "processor_param" (both
    // required, constants substituted, handed to inAddPair) and "export-subfolder".
    static NodeOptions GetAllParametersAndExtensions(
        const rapidxml::xml_node<>& inNode, DeclarativeUI::BasicShared& ioShared,
        const std::function<void(const std::string& inSample, const std::string& inProcessor)>& inAddPair);
};

} // namespace Velmora::WrapperLib
