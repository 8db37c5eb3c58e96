#include "controller/gui/AppearanceSelector.h"

#include "jucevelmoralib/src/declarative/SShared.h"

#include <vector>

namespace Velmora::Tessary {

namespace {

// The names of the choices, in the description's order, and the one that is on.
std::pair<std::vector<std::string>, std::string> Choices(const DeclarativeUI::SShared& inShared,
                                                         AppearanceSelector::Kind inKind)
{
    std::vector<std::string> names;
    if (inKind == AppearanceSelector::Kind::kSkin)
    {
        for (const DeclarativeUI::SkinRecord& skin : inShared.mSkins)
            names.push_back(skin.mName);
        return {names, inShared.mCurrentSkin};
    }
    for (const DeclarativeUI::ResolutionRecord& resolution : inShared.mResolutions)
        names.push_back(resolution.mName);
    return {names, inShared.mCurrentResolution};
}

} // namespace

AppearanceSelector::AppearanceSelector(const std::string& inTitle, DeclarativeUI::UIBuilder& ioBuilder, Kind inKind,
                                       std::string inButtonPrefix)
    : ISmartComponentListener(inTitle), mBuilder(ioBuilder), mKind(inKind), mButtonPrefix(std::move(inButtonPrefix))
{
    for (const std::string& name : Choices(mBuilder.GetShared(), mKind).first)
        RegisterSlot<void()>("Select_" + name, DeclarativeUI::e_void_void,
                             [this, name]
                             {
                                 if (mKind == Kind::kSkin)
                                     mBuilder.SetSkin(name, true);
                                 else
                                     mBuilder.SetResolution(name);
                             });
    if (mKind == Kind::kSize)
        mBuilder.AddResolutionListener(this);
}

AppearanceSelector::~AppearanceSelector()
{
    if (mKind == Kind::kSize)
        mBuilder.RemoveResolutionListener(this);
}

std::unique_ptr<AppearanceSelector> AppearanceSelector::Create(const DeclarativeUI::UIBuilder::XmlNode& inNode,
                                                               const std::string& inTitle,
                                                               DeclarativeUI::UIBuilder& ioBuilder, Kind inKind)
{
    std::string prefix = inKind == Kind::kSkin ? "Skin " : "Size ";
    if (const auto* attribute = inNode.first_attribute("button-prefix"))
        prefix = ioBuilder.GetShared().BasicShared::SubstituteConstants(
            std::string(attribute->value(), attribute->value_size()));
    return std::make_unique<AppearanceSelector>(inTitle, ioBuilder, inKind, std::move(prefix));
}

void AppearanceSelector::onAllGUILoaded()
{
    ShowChosen();
}

void AppearanceSelector::OnResolutionChanged()
{
    ShowChosen();
}

void AppearanceSelector::ShowChosen()
{
    const auto [names, current] = Choices(mBuilder.GetShared(), mKind);
    for (const std::string& name : names)
        if (auto* button =
                dynamic_cast<DeclarativeUI::ButtonBase*>(mBuilder.GetComponent(mButtonPrefix + name + " Button")))
            button->SetToggled(name == current);
    if (mKind == Kind::kSize)
        OfferSizesThatFit(current);
}

void AppearanceSelector::OfferSizesThatFit(const std::string& inCurrent)
{
    // A size larger than the screen the editor is on would put the editor's edges out of reach; the
    // current one stays, so the page shows what is on.
    const std::optional<DeclarativeUI::UIBuilder::DisplayArea> display = mBuilder.GetRootDisplay();
    for (const DeclarativeUI::ResolutionRecord& resolution : mBuilder.GetShared().mResolutions)
        if (auto* button = mBuilder.GetComponent(mButtonPrefix + resolution.mName + " Button"))
            button->setVisible(resolution.mName == inCurrent || !display ||
                               DeclarativeUI::UIBuilder::FitsDisplay(resolution, *display));
}

} // namespace Velmora::Tessary
