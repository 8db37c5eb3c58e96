#include "jucevelmoralib/src/tools/Debug/WidgetStyles.h"

#include "basictools/CLog.h"
#include "basictools/xml_text.h"

#include <algorithm>
#include <set>

namespace Velmora::JuceVelmoraLib::Debug {

namespace {

// "<predefined-style" opens every style text; the blank after it stays, to separate the attributes.
constexpr size_t kOpeningLength = 17;

void Expand(std::string_view inName, const std::vector<std::string>& inStyleTexts, std::set<std::string>& ioVisited,
            std::string& ioResult)
{
    if (!ioVisited.insert(std::string(inName)).second)
    {
        VLOG("gui", CLog::kError, "Predefined style loop stopped at: ", inName);
        return;
    }
    for (const std::string& text : inStyleTexts)
    {
        if (xml_tools::GetAttributeFromText(text, "title", true) != inName)
            continue;
        std::string body = xml_tools::RemoveAttributeFromText(text, "title");
        body.erase(0, std::min(body.size(), kOpeningLength));
        if (const size_t close = body.find("/>"); close != std::string::npos)
            body.erase(close, 2);
        ioResult += body;
        const std::string title = xml_tools::GetAttributeFromText(text, "title", false);
        if (const std::string_view parent = xml_tools::SplitAtColon(title).second; !parent.empty())
            Expand(parent, inStyleTexts, ioVisited, ioResult);
    }
}

} // namespace

std::string ExpandPredefinedStyle(std::string_view inName, const std::vector<std::string>& inStyleTexts)
{
    std::set<std::string> visited;
    std::string result;
    Expand(inName, inStyleTexts, visited, result);
    return result;
}

} // namespace Velmora::JuceVelmoraLib::Debug
