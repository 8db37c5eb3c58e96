#include "jucevelmoralib/src/widgets/indicators/AboutPanel.h"

namespace Velmora::JuceVelmoraLib {

AboutPanel::~AboutPanel()
{
    if (mContent != nullptr)
        mContent->RemoveListener(this);
    if (mScrollableContent != nullptr)
        mScrollableContent->RemoveListener(this);
}

std::unique_ptr<AboutPanel> AboutPanel::Create(const XmlNode& inNode, const std::string& inName,
                                               DeclarativeUI::SShared& ioShared)
{
    return MakeFromXML<AboutPanel>(inNode, inName, ioShared);
}

std::string AboutPanel::Architecture()
{
    return "x64";
}

std::string AboutPanel::BuildTime()
{
    const std::string_view version = kVersion;
    const std::string build(version.substr(version.rfind('.') + 1));
    return std::string(__DATE__) + "-" + __TIME__ + "_" + build;
}

void AboutPanel::UpdateAfterChildrenLoading()
{
    ATopLevelComponent::UpdateAfterChildrenLoading();
    const std::string name = getName().toStdString();
    const auto fill = [&](const std::string& inSuffix, const std::string& inText)
    {
        if (auto* field = GetChild(name + inSuffix, true); field != nullptr && field->GetText().empty())
            field->SetText(inText);
    };
    fill("_Version", std::string(kVersion));
    fill("_Name", std::string(kProductTitle));
    fill("_BuildArch", "(" + Architecture() + ")");
    fill("_BuildTime", BuildTime());
    mContent = GetChild("AboutPanel_Content", false);
    mScrollableContent = GetChild("AboutPanel_ScrollableContent", true);
    for (auto* content : {mContent, mScrollableContent})
        if (content != nullptr)
            content->AddListener(this);
}

void AboutPanel::onSmartComponentDeleted(DeclarativeUI::SmartComponent* inSender)
{
    if (inSender == mContent)
        mContent = nullptr;
    if (inSender == mScrollableContent)
        mScrollableContent = nullptr;
    ATopLevelComponent::onSmartComponentDeleted(inSender);
}

void AboutPanel::OnTopLevelClicked(DeclarativeUI::SmartComponent* /*inSender*/)
{
    Hide();
}

} // namespace Velmora::JuceVelmoraLib
