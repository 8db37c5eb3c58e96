#pragma once

#include "jucevelmoralib/src/DeclarativeUI/GuiActions.h"
#include "jucevelmoralib/src/DeclarativeUI/Signals.h"
#include "jucevelmoralib/src/DeclarativeUI/SmartComponent.h"
#include "jucevelmoralib/src/DeclarativeUI/UIBuilder.h"

#include <memory>
#include <string>

namespace Velmora::Tessary {

// The settings page's skin choice (the action "skin-selector"): one slot "Select_" + skin name per
// skin the description found, each storing the choice and rebuilding the editor in it
// (`UIBuilder::SetSkin`); once the editor is built, the buttons named by "button-prefix" + skin
// name + " Button" show which skin is on. Message thread only; lives as the builder's action.
class SkinSelector : public DeclarativeUI::ISmartComponentListener,
                     public DeclarativeUI::Slots,
                     public DeclarativeUI::IGuiLoadedListener
{
public:
    SkinSelector(const std::string& inTitle, DeclarativeUI::UIBuilder& ioBuilder, std::string inButtonPrefix);

    // The node's "button-prefix" (default "Skin ").
    static std::unique_ptr<SkinSelector> Create(const DeclarativeUI::UIBuilder::XmlNode& inNode, const std::string& inTitle,
                                                DeclarativeUI::UIBuilder& ioBuilder);

    void onAllGUILoaded() override;

private:
    DeclarativeUI::UIBuilder& mBuilder;
    std::string mButtonPrefix;
};

} // namespace Velmora::Tessary
