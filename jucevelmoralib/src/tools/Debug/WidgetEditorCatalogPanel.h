#pragma once

// The widget editor's catalogue of ready-made templates: a paged grid of category tiles, then of a
// category's template tiles, each showing a live preview; a template tile hands its XML to the
// advanced panel.

#include "jucevelmoralib/src/tools/Debug/TemplateCatalog.h"
#include "jucevelmoralib/src/tools/Debug/WidgetEditorPanel.h"

#include <memory>
#include <optional>
#include <vector>

namespace Velmora::JuceVelmoraLib::Debug {

// One tile: a title over a preview of the entry's XML, lighter while the mouse is over it.
class WidgetTemplateComponent : public DeclarativeUI::SmartComponent, public DeclarativeUI::ISmartComponentListener
{
public:
    static constexpr juce::uint32 kFillColour = 0x553C3A45u;
    static constexpr juce::uint32 kGradientColour = 0x22FFFFFFu;
    static constexpr juce::uint32 kBorderColour = 0x33CCCCCCu;

    WidgetTemplateComponent(const TemplateEntry& inEntry, const WidgetEditorHost& inHost);
    ~WidgetTemplateComponent() override;

    // Each channel 2/7 of the way to 255; alpha kept.
    static juce::Colour Lighten(juce::Colour inColour);

    void onSmartComponentMouseEnter(DeclarativeUI::SmartComponent* inComponent,
                                    const juce::MouseEvent& inEvent) override;
    void onSmartComponentMouseExit(DeclarativeUI::SmartComponent* inComponent,
                                   const juce::MouseEvent& inEvent) override;

    // Sizes the tile, rebuilds its preview and shows the entry's name.
    void ShowEntry(int inSide);

    const TemplateEntry& GetEntry() const noexcept { return mEntry; }
    DeclarativeUI::SmartComponent& GetTitle() noexcept { return mTitle; }
    DeclarativeUI::SmartComponent& GetPreview() noexcept { return mPreview; }
    WidgetPreviewer& GetPreviewer() noexcept { return *mPreviewer; }

private:
    void ApplyColours(bool inHovered);

    const TemplateEntry& mEntry;
    DeclarativeUI::SmartComponent mTitle{"Widget Template Title Component"};
    DeclarativeUI::SmartComponent mPreview{"Widget Template Preview Component"};
    std::unique_ptr<WidgetPreviewer> mPreviewer;
};

class WidgetEditorCatalogPanel : public WidgetEditorPanel
{
public:
    using WidgetEditorPanel::WidgetEditorPanel;
    ~WidgetEditorCatalogPanel() override;

    void Init() override;
    // The first showing reads the templates (a folder that cannot be listed throws out of here).
    void SetShown(bool inShown) override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;

    void BuildCatalog();
    void ShowPage();

    // The base folder of the templates below the resources folder.
    static std::string BaseFolder();

    uint64_t GetCategory() const noexcept { return mCategory; }
    size_t GetPage() const noexcept { return mPage; }
    const CatalogPage& GetShownPage() const noexcept { return mShown; }
    const TemplateCatalog* GetCatalog() const noexcept { return mCatalog ? &*mCatalog : nullptr; }
    // The tiles of the page shown, in order.
    std::vector<WidgetTemplateComponent*> GetShownTiles() const;
    Button* GetPreviousButton() const noexcept { return mPreviousButton; }
    Button* GetNextButton() const noexcept { return mNextButton; }
    Button* GetBackButton() const noexcept { return mBackButton; }

private:
    void ReleaseTiles();

    uint64_t mCategory = 0;
    size_t mPage = 0;
    CatalogPage mShown;
    const CatalogLayout mLayout{};
    std::optional<TemplateCatalog> mCatalog;
    // One per catalogue entry, same order.
    std::vector<std::unique_ptr<WidgetTemplateComponent>> mTiles;
    DeclarativeUI::SmartComponent* mContainer = nullptr;
    Button* mPreviousButton = nullptr;
    Button* mNextButton = nullptr;
    Button* mBackButton = nullptr;
};

} // namespace Velmora::JuceVelmoraLib::Debug
