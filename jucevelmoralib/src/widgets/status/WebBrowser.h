#pragma once

// "webbrowser": where a panel would show a web page. It embeds no web engine: "Loading..." on white,
// and a click opens its address in the system's browser. Only http and https addresses are kept.

#include "jucevelmoralib/src/declarative/SmartComponent.h"

#include <boost/signals2.hpp>

#include <string>
#include <vector>

namespace Velmora::DeclarativeUI {
class SShared;
}

namespace Velmora::JuceVelmoraLib {

class WebBrowser : public DeclarativeUI::SmartComponent
{
public:
    WebBrowser(const std::string& inName, const std::string& inUrl);

    // The headers are accepted and not used.
    void GoToURL(const std::string& inUrl, const std::vector<std::string>& inExtraHeaders);
    // Any other scheme is refused (logged) and leaves the view without a link.
    void SetUrl(const std::string& inUrl) override;
    static bool IsWebAddress(const std::string& inUrl);
    // The node's common attributes leave the placeholder's look unless they set their own.
    void SetWidgetAttributes(const XmlNode* inNode, const XmlNode* inStyle, DeclarativeUI::SShared& ioShared) override;

private:
    boost::signals2::signal<void(const std::string&)> mNewUrl;
    boost::signals2::signal<void(const std::string&)> mNewUrlFinished;
};

} // namespace Velmora::JuceVelmoraLib
