#include "jucevelmoralib/src/core/SoundDesign/SamplesDescription.h"

#include "jucevelmoralib/src/core/PresetBrowser/InstrumentTable.h"
#include "jucevelmoralib/src/core/SoundDesign/ReportTables.h"

#include "basictools/CLog.h"
#include "basictools/stlutils/Numbers.h"
#include "basictools/xml_tools.h"

#include <algorithm>
#include <array>

#undef VELMORA_FILE
#define VELMORA_FILE "jucevelmoralib/src/SoundDesign/SamplesDescription.cpp"

namespace Velmora::JuceVelmoraLib::SoundDesignManager {

namespace {

std::string AttributeText(const rapidxml::xml_node<>* inNode, const char* inName)
{
    const rapidxml::xml_attribute<>* attribute = inNode->first_attribute(inName);
    return attribute == nullptr ? std::string() : std::string(attribute->value(), attribute->value_size());
}

int32_t AttributeInt(const rapidxml::xml_node<>* inNode, const char* inName)
{
    // The number the text starts with, 0 when there is none or it does not fit, as this file has
    // always been read.
    return CNumber<int32_t>::Strto(AttributeText(inNode, inName)).Checked().value_or(0);
}

} // namespace

bool IsSampleBasedInstrument(uint32_t inKey) noexcept
{
    constexpr std::array<uint32_t, 23> kKeys{15, 22, 26, 34, 35, 52, 53, 60, 66, 67,  69, 71,
                                             75, 77, 78, 82, 84, 86, 87, 89, 96, 101, 102};
    return std::find(kKeys.begin(), kKeys.end(), inKey) != kKeys.end();
}

std::optional<SamplesParameters> ReadSamplesParameters(std::string inText, uint32_t inKey, std::string* outError)
{
    // The table's own name, as the diagnostic below names the instrument: not the browser's short name.
    const std::string_view display = inKey < kInstrumentCount ? GetInstrumentTableName(inKey) : std::string_view();
    try
    {
        xml_tools::XmlDocumentHolder document;
        document.Parse(std::move(inText), kSamplesDescriptionName);
        const rapidxml::xml_node<>* root = xml_tools::CheckRequiredNode(
            document.GetDocument().first_node("rootnode"), VELMORA_FILE, __LINE__, "rootnode", kSamplesDescriptionName);
        for (const rapidxml::xml_node<>* node = root->first_node(); node != nullptr; node = node->next_sibling())
        {
            if (std::string_view(node->name(), node->name_size()) != "samplesmanager")
                continue;
            const rapidxml::xml_attribute<>* value = node->first_attribute("value");
            if (value == nullptr || std::string_view(value->value(), value->value_size()) != display)
                continue;
            SamplesParameters parameters;
            parameters.mInstrumentSlug = std::string(GetInstrumentInfo(inKey).mSlug);
            parameters.mExportAll = AttributeInt(node, "export-all") > 0;
            const rapidxml::xml_node<>* first = node->first_node();
            if (first != nullptr)
            {
                const std::string_view name(first->name(), first->name_size());
                for (const rapidxml::xml_node<>* child = first; child != nullptr;
                     child = child->next_sibling(first->name(), first->name_size()))
                {
                    if (name != "sample")
                        break;
                    parameters.mSlots.push_back({AttributeText(child, "param"), AttributeInt(child, "preview")});
                    parameters.mExportSubfolders.push_back(AttributeText(child, "export-subfolder"));
                }
            }
            return parameters;
        }
    }
    catch (const std::exception& inError)
    {
        // A damaged description ends the check with its reason instead of leaving the worker.
        VLOG("sample", CLog::kError, "[GetSampleHelper] ", inError.what());
        if (outError != nullptr)
            *outError = std::string(kSamplesDescriptionName) + " cannot be read: " + inError.what();
        return std::nullopt;
    }
    if (IsSampleBasedInstrument(inKey))
        LogMissingSamplesManagerNode(inKey);
    return std::nullopt;
}

} // namespace Velmora::JuceVelmoraLib::SoundDesignManager
