#include "controller/gui/SkinSelector.h"

#include "jucevelmoralib/src/DeclarativeUI/SShared.h"

namespace Velmora::Tessary {

SkinSelector::SkinSelector(const std::string& inTitle, DeclarativeUI::UIBuilder& ioBuilder, std::string inButtonPrefix)
    : ISmartComponentListener(inTitle), mBuilder(ioBuilder), mButtonPrefix(std::move(inButtonPrefix))
{
    for (const DeclarativeUI::SkinRecord& skin : mBuilder.GetShared().mSkins)
        RegisterSlot<void()>("Select_" + skin.mName, DeclarativeUI::e_void_void,
                             [this, name = skin.mName] { mBuilder.SetSkin(name, true); });
}

std::unique_ptr<SkinSelector> SkinSelector::Create(const DeclarativeUI::UIBuilder::XmlNode& inNode,
                                                   const std::string& inTitle, DeclarativeUI::UIBuilder& ioBuilder)
{
    std::string prefix = "Skin ";
    if (const auto* attribute = inNode.first_attribute("button-prefix"))
        prefix = ioBuilder.GetShared().SubstituteConstants(std::string(attribute->value(), attribute->value_size()));
    return std::make_unique<SkinSelector>(inTitle, ioBuilder, std::move(prefix));
}

void SkinSelector::onAllGUILoaded()
{
    const DeclarativeUI::SShared& shared = mBuilder.GetShared();
    for (const DeclarativeUI::SkinRecord& skin : shared.mSkins)
        if (auto* button = dynamic_cast<DeclarativeUI::ButtonBase*>(mBuilder.GetComponent(mButtonPrefix + skin.mName + " Button")))
            button->SetToggled(skin.mName == shared.mCurrentSkin);
}

} // namespace Velmora::Tessary
