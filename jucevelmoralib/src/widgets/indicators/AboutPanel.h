#pragma once

// "aboutpanel": the about window. Its text fields (<name>_Version, _Name, _BuildArch, _BuildTime)
// get the product's version, title, build architecture and build time unless the GUI gives them a
// text; any click on it closes it. Message thread only.

#include "jucevelmoralib/src/widgets/ATopLevelComponent.h"

#include <string>
#include <string_view>

namespace Velmora::JuceVelmoraLib {

class AboutPanel : public ATopLevelComponent
{
public:
    static constexpr int kFlags = 27;
    // The version the plug-in registers with the host.
    static constexpr std::string_view kVersion = "2.13.4.6366";
    static constexpr std::string_view kProductTitle = "Tessary V2";

    explicit AboutPanel(const std::string& inName) : ATopLevelComponent(inName, kFlags) {}
    ~AboutPanel() override;
    static std::unique_ptr<AboutPanel> Create(const XmlNode& inNode, const std::string& inName,
                                              DeclarativeUI::SShared& ioShared);

    void UpdateAfterChildrenLoading() override;
    void onSmartComponentDeleted(DeclarativeUI::SmartComponent* inSender) override;

    // "x64" natively; a translated process would read otherwise, which this platform has not.
    static std::string Architecture();
    // "Mmm dd yyyy-hh:mm:ss_<build number>" of the compilation.
    static std::string BuildTime();

protected:
    void OnTopLevelClicked(DeclarativeUI::SmartComponent* inSender) override;

private:
    DeclarativeUI::SmartComponent* mContent = nullptr;
    DeclarativeUI::SmartComponent* mScrollableContent = nullptr;
};

} // namespace Velmora::JuceVelmoraLib
