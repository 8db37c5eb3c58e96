#pragma once

#include "jucevelmoralib/src/core/DeclarativeUI/Signals.h"
#include "jucevelmoralib/src/declarative/GuiActions.h"
#include "jucevelmoralib/src/declarative/SmartComponent.h"
#include "jucevelmoralib/src/declarative/UIBuilder.h"

#include <memory>
#include <string>

namespace Velmora::Tessary {

// The settings page's choice of skin (the action "skin-selector") or of editor size ("size-selector"):
// one slot "Select_" + name per skin, respectively per resolution, that the description lists. A skin
// is stored and the editor rebuilt in it (`UIBuilder::SetSkin`); a size goes through the builder's
// resolution choice (`UIBuilder::SetResolution`), which moves the size parameter as the controller
// does. The buttons named by "button-prefix" + name + " Button" show which one is on, once the editor
// is built and after every size change; of the sizes, only those that fit the screen the editor is
// on are offered (and the current one). Message thread only; lives as the builder's action.
class AppearanceSelector : public DeclarativeUI::ISmartComponentListener,
                           public DeclarativeUI::Slots,
                           public DeclarativeUI::IGuiLoadedListener,
                           public DeclarativeUI::UIBuilder::ResolutionListener
{
public:
    enum class Kind
    {
        kSkin,
        kSize
    };
    AppearanceSelector(const std::string& inTitle, DeclarativeUI::UIBuilder& ioBuilder, Kind inKind,
                       std::string inButtonPrefix);
    ~AppearanceSelector() override;

    // The node's "button-prefix" (default "Skin ", respectively "Size ").
    static std::unique_ptr<AppearanceSelector> Create(const DeclarativeUI::UIBuilder::XmlNode& inNode,
                                                      const std::string& inTitle, DeclarativeUI::UIBuilder& ioBuilder,
                                                      Kind inKind);

    void onAllGUILoaded() override;
    void OnResolutionChanged() override;

private:
    void ShowChosen();
    void OfferSizesThatFit(const std::string& inCurrent);

    DeclarativeUI::UIBuilder& mBuilder;
    Kind mKind;
    std::string mButtonPrefix;
};

} // namespace Velmora::Tessary
