#include "jucevelmoralib/src/widgets/status/WebBrowser.h"

#include "jucevelmoralib/src/text/JuceText.h"

#include "basictools/CLog.h"

namespace Velmora::JuceVelmoraLib {

namespace {
constexpr std::string_view kPlaceholderText = "Loading...";
}

WebBrowser::WebBrowser(const std::string& inName, const std::string& inUrl) : SmartComponent(inName)
{
    if (!inUrl.empty())
        SetUrl(inUrl);
    SetBackgroundColour(juce::Colour(0xFFFFFFFFu));
    SetText(kPlaceholderText);
    RegisterSignal("newurl", DeclarativeUI::e_void_string, &mNewUrl);
    RegisterSignal("newurlfinished", DeclarativeUI::e_void_string, &mNewUrlFinished);
}

void WebBrowser::SetWidgetAttributes(const XmlNode*, const XmlNode*, DeclarativeUI::SShared&)
{
    if (!GetBackground().HasOwnColour() || GetBackground().GetColour().isTransparent())
        SetBackgroundColour(juce::Colour(0xFFFFFFFFu));
    if (GetText().empty())
        SetText(kPlaceholderText);
}

bool WebBrowser::IsWebAddress(const std::string& inUrl)
{
    const juce::String url = ToJuceText(inUrl).trimStart();
    return url.startsWithIgnoreCase("http://") || url.startsWithIgnoreCase("https://");
}

void WebBrowser::SetUrl(const std::string& inUrl)
{
    if (inUrl.empty())
    {
        SmartComponent::SetUrl("");
        setMouseCursor(juce::MouseCursor::NormalCursor);
        return;
    }
    if (!IsWebAddress(inUrl))
    {
        CLog::GetInstance().LogConcat("gui", CLog::kWarning, "Web view address refused, not http or https: ", inUrl);
        SetUrl("");
        return;
    }
    SmartComponent::SetUrl(inUrl);
}

void WebBrowser::GoToURL(const std::string& inUrl, const std::vector<std::string>& /*inExtraHeaders*/)
{
    SetUrl(inUrl);
}

} // namespace Velmora::JuceVelmoraLib
