#include "actions/XMLDataLoader.h"

#include "Params/IActionController.h"
#include "actions/ActionXmlHelpers.h"

#include "Params/ParamDescriptor.h"

#include "jucevelmoralib/src/core/DeclarativeUI/BasicShared.h"
#include "jucevelmoralib/src/core/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelmoralib/src/core/Utils/XMLUtils.h"

#include "basictools/CException.h"
#include "basictools/CLog.h"
#include "basictools/Resources.h"
#include "basictools/stlutils/Numbers.h"
#include "basictools/xml_tools.h"

#include <cstdlib>
#include <exception>
#include <filesystem>
#include <limits>
#include <system_error>

namespace Velmora::WrapperLib {

namespace {

using ActionXml::ExpandedAttribute;
using ActionXml::NameOf;

constexpr std::string_view kCategory = "description";
// The log lines of the run-time reaction name the listener operation.
constexpr std::string_view kNotification = "ParamChangedNotification";

constexpr long kDestinationCount = 8;
constexpr long kSourceCount = 6;

// The required "id" of a routing element: a decimal integer as strtol reads it (leading blanks and a
// sign, up to the first character that is not a digit); a text without digits throws. A value beyond
// the range of long comes back as its end, which the callers' range checks skip with a warning.
long ReadId(const rapidxml::xml_node<>& inElement)
{
    const rapidxml::xml_attribute<>* attribute = XMLUtils::GetAttribute("id", &inElement, nullptr);
    xml_tools::CheckRequiredAttribute(attribute, SourceLocationWithoutExtension(__FILE__), __LINE__, "id",
                                      NameOf(inElement));
    const std::string text(ActionXml::ValueOf(*attribute));
    const CReading<long> id = CNumber<long>::Strto(text);
    if (!id)
        VELMORA_THROW("[XMLDataLoader] id is not a number: \"" + text + "\"");
    return id.mValue;
}

} // namespace

std::unique_ptr<XMLDataLoader> XMLDataLoader::Create(const rapidxml::xml_node<>& inElement, std::string_view /*inTag*/,
                                                     const ParamNameResolver& inResolveName,
                                                     IActionController* inController,
                                                     DeclarativeUI::BasicShared& ioShared)
{
    const std::string sourceName = ExpandedAttribute("src", inElement, ioShared);
    const ParamId source = inResolveName(sourceName);
    if (source == kNoParamId)
        throw CException("[XMLDataLoader] SrcParam not found: " + sourceName, "Create", __LINE__);
    const std::string destinationName = ExpandedAttribute("dest", inElement, ioShared);
    const ParamId destination = inResolveName(destinationName);
    if (destination == kNoParamId)
        throw CException("[XMLDataLoader] DestParam not found: " + destinationName, "Create", __LINE__);
    if (inController == nullptr)
        throw CException("[XMLDataLoader] a controller is needed to check the parameters", "Create", __LINE__);

    const ParamDescriptor& sourceDescriptor = inController->GetParamDescriptor(source);
    if (!sourceDescriptor.mHasItems)
        throw CException("[XMLDataLoader] SrcParam must be discrete: " + sourceDescriptor.mName, "Create", __LINE__);

    std::vector<std::string> files;
    UIBuilderUtils::ForEachNode(
        inElement, ioShared, {},
        [&files](const rapidxml::xml_node<>& inChild)
        {
            const std::string_view name = NameOf(inChild);
            if (name != "child")
                throw CException("[XMLDataLoader] Unknown node " + std::string(name), "operator()", __LINE__);
            const rapidxml::xml_attribute<>* path = XMLUtils::GetAttribute("path", &inChild, nullptr);
            xml_tools::CheckRequiredAttribute(path, SourceLocationWithoutExtension(__FILE__), __LINE__, "path", {});
            std::string found;
            if (Resources::GetInstance().FindFile(ActionXml::ValueOf(*path), found))
                files.push_back(std::move(found));
        },
        UIBuilderUtils::SetNumericConstants);

    const size_t itemCount = sourceDescriptor.GetItemCount();
    if (files.size() != itemCount)
        throw CException("[XMLDataLoader] Number of child:  " + std::to_string(files.size()) +
                             " != Numbers of param values: " + std::to_string(itemCount),
                         "Create", __LINE__);

    auto action = std::make_unique<XMLDataLoader>(source, destination, std::move(files), inController);
    inController->AddParamListener(source, *action);
    return action;
}

XMLDataLoader::XMLDataLoader(ParamId inSource, ParamId inDestination, std::vector<std::string> inFiles,
                             IActionController* inController)
    : mSource(inSource), mDestination(inDestination), mFiles(std::move(inFiles)), mController(inController)
{
}

std::optional<XMLDataLoader::Routing> XMLDataLoader::ReadRoutingFile(const std::string& inPath)
{
    const auto document = LoadXmlDocument(inPath);
    const rapidxml::xml_node<>* root = document != nullptr ? document->GetDocument().first_node("rootnode") : nullptr;
    if (root == nullptr)
        return std::nullopt;

    Routing routing(kRoutingSize);
    for (const rapidxml::xml_node<>* destination : xml_tools::ChildElements(*root, "dest"))
    {
        const long destinationId = ReadId(*destination);
        if (destinationId < 0 || destinationId >= kDestinationCount)
        {
            VLOG(kCategory, CLog::kWarning, "[XMLDataLoader] routing dest outside 0-7 ignored: ", destinationId, " in ",
                 inPath);
            continue;
        }
        for (const rapidxml::xml_node<>* source : xml_tools::ChildElements(*destination, "src"))
        {
            const long sourceId = ReadId(*source);
            if (sourceId < 1 || sourceId > kSourceCount)
            {
                VLOG(kCategory, CLog::kWarning, "[XMLDataLoader] routing src outside 1-6 ignored: ", sourceId,
                     " (dest ", destinationId, ") in ", inPath);
                continue;
            }
            const auto bit = static_cast<size_t>(destinationId * kSourceCount + sourceId - 1);
            routing[bit / 8] |= std::byte{1} << (bit % 8);
        }
    }
    return routing;
}

void XMLDataLoader::ParamChanged(ParamId inId, const ParamValue& inValue, ParamChangeSource /*inSource*/)
{
    if (inId != mSource || mController == nullptr || mFiles.empty())
        return;
    // A data value counts as item 0 and is never compared with the last handled value.
    float value = 0.0f;
    if (const auto number = inValue.TryGetFloat())
    {
        if (*number == mLastSourceValue)
            return;
        value = *number;
    }
    mLastSourceValue = value;
    // The declaration made the files as many as the source's items.
    LoadFile(mFiles[ActionXml::ItemIndexOf(value, static_cast<int64_t>(mFiles.size()))]);
}

void XMLDataLoader::LoadFile(const std::string& inPath)
{
    CLog& log = CLog::GetInstance();
    std::error_code error;
    if (!std::filesystem::exists(inPath, error))
    {
        log.LogWithLocation(kCategory, CLog::kError, __FILE__, __LINE__, kNotification,
                            "[XML] Error on parse algorithm file ", inPath);
        return;
    }
    try
    {
        std::optional<Routing> routing = ReadRoutingFile(inPath);
        if (!routing)
        {
            log.LogWithLocation("midi", CLog::kError, __FILE__, __LINE__, kNotification,
                                " Error on opening XML file : algorithm = ", inPath);
            return;
        }
        mRouting = std::move(*routing);
        mController->SetParamValue(ChangeSource::kController, mDestination,
                                   ParamValue(mRouting.data(), mRouting.size()));
    }
    catch (const std::exception& exception)
    {
        const std::string_view message = exception.what();
        if (message.empty())
            log.LogWithLocation(kCategory, CLog::kError, __FILE__, __LINE__, kNotification,
                                "[XML] Error on parse XML data file ", inPath);
        else
            log.LogWithLocation(kCategory, CLog::kError, __FILE__, __LINE__, kNotification,
                                "[XML] Error on parse XML data file ", inPath, " : ", message);
    }
    catch (...)
    {
        log.LogWithLocation(kCategory, CLog::kError, __FILE__, __LINE__, kNotification,
                            "[XML] Error on parse XML data file ", inPath);
    }
}

} // namespace Velmora::WrapperLib
