#include "jucevelmoralib/src/tools/Debug/WidgetEditorCatalogPanel.h"

#include "jucevelmoralib/src/declarative/AColour.h"
#include "jucevelmoralib/src/declarative/AFont.h"
#include "jucevelmoralib/src/tools/Debug/WidgetEditor.h"
#include "jucevelmoralib/src/widgets/buttons/Button.h"

#include "basictools/CLog.h"
#include "basictools/CSingleton.h"
#include "basictools/Resources.h"

#include <cmath>

namespace Velmora::JuceVelmoraLib::Debug {

using DeclarativeUI::SmartComponent;

//--- WidgetTemplateComponent

WidgetTemplateComponent::WidgetTemplateComponent(const TemplateEntry& inEntry, const WidgetEditorHost& inHost)
    : SmartComponent("Widget Template Component"),
      ISmartComponentListener("Widget Template Component Listener"),
      mEntry(inEntry)
{
    AddListener(this);
    SetBorder(true);
    GetBorderPart().SetThickness(1.5f);
    SetRoundedCorners(kAllSides);
    SetRoundedCornersSize(2.0f);
    GetBackground().SetUseGradient(true);
    ApplyColours(false);

    for (SmartComponent* part : {&mTitle, &mPreview})
    {
        part->setVisible(true);
        addChildComponent(*part);
        // The tile owns both parts as members: its child list must never delete them.
        LendSmartChild(*part);
        part->setInterceptsMouseClicks(false, false);
    }
    mPreviewer = std::make_unique<WidgetPreviewer>(inHost, &mPreview);
    mTitle.SetTextColour(AColour::ParseColourOrThrow("AAAAAA"));
    try
    {
        mTitle.SetFont(CSingleton<AFont>::GetInstance().GetFont("BarlowCondensed-Medium.ttf"), false);
    }
    catch (const std::exception& inError)
    {
        // Without its font the title still reads in the default one.
        VLOG("gui", CLog::kWarning, "Widget template title: ", inError.what());
    }
    mTitle.GetTextPart().SetLetterCase(TextDrawable::kUpperCase);
    mTitle.SetFontSize(16.0f / mTitle.GetScale());
}

WidgetTemplateComponent::~WidgetTemplateComponent()
{
    RemoveChildEntry(&mTitle);
    RemoveChildEntry(&mPreview);
    mPreviewer.reset();
    RemoveListener(this);
}

juce::Colour WidgetTemplateComponent::Lighten(juce::Colour inColour)
{
    const auto channel = [](juce::uint8 inValue)
    {
        const float moved = 255.0f - static_cast<float>(255 - inValue) * 0.71428573f;
        return static_cast<juce::uint8>(static_cast<int>(moved));
    };
    return juce::Colour(channel(inColour.getRed()), channel(inColour.getGreen()), channel(inColour.getBlue()),
                        inColour.getAlpha());
}

void WidgetTemplateComponent::ApplyColours(bool inHovered)
{
    const auto pick = [inHovered](juce::uint32 inColour)
    { return inHovered ? Lighten(juce::Colour(inColour)) : juce::Colour(inColour); };
    Gradient gradient = GetBackground().GetEffectiveGradient();
    gradient.mStops = {{1.0f, pick(kGradientColour)}};
    if (GetBackground().GetColour() != pick(kFillColour))
        GetBackground().SetColour(pick(kFillColour));
    if (gradient != GetBackground().GetEffectiveGradient())
        GetBackground().SetGradient(gradient);
    if (GetBorderPart().GetColour() != pick(kBorderColour))
        GetBorderPart().SetColour(pick(kBorderColour));
    repaint();
}

void WidgetTemplateComponent::onSmartComponentMouseEnter(SmartComponent* inComponent, const juce::MouseEvent&)
{
    if (inComponent == this)
        ApplyColours(true);
}

void WidgetTemplateComponent::onSmartComponentMouseExit(SmartComponent* inComponent, const juce::MouseEvent&)
{
    if (inComponent == this)
        ApplyColours(false);
}

void WidgetTemplateComponent::ShowEntry(int inSide)
{
    setBounds(0, 0, inSide, inSide);
    mPreviewer->BuildPreview(mEntry.mXml, mEntry.mExtraFragments, {});
    mTitle.SetText(mEntry.mName);
    mPreview.setBounds(0, 0, getWidth(), getHeight());
    mTitle.setBounds(getWidth() / 2 - 60, 0, 120, 30);
    mTitle.repaint();
    mPreview.repaint();
    repaint();
}

//--- WidgetEditorCatalogPanel

WidgetEditorCatalogPanel::~WidgetEditorCatalogPanel()
{
    ReleaseTiles();
    for (Button* button : {mPreviousButton, mNextButton, mBackButton})
        if (button != nullptr)
            button->RemoveListener(this);
    mTiles.clear();
}

std::string WidgetEditorCatalogPanel::BaseFolder()
{
    return Resources::GetInstance().GetResourcesFolder() + "gui_xml" + "/" + "widgetEditorTemplatesGenerated" + "/";
}

void WidgetEditorCatalogPanel::ReleaseTiles()
{
    if (mContainer == nullptr)
        return;
    for (const auto& tile : mTiles)
        if (tile != nullptr)
            mContainer->RemoveChildEntry(tile.get());
}

void WidgetEditorCatalogPanel::Init()
{
    mSidePanel = FindComponent("side-panel");
    mPreviousButton = FindTyped<Button>("catalog-templates-previous-button");
    mNextButton = FindTyped<Button>("catalog-templates-next-button");
    mBackButton = FindTyped<Button>("catalog-templates-back-button");
    for (Button* button : {mPreviousButton, mNextButton, mBackButton})
        button->AddListener(this);
}

void WidgetEditorCatalogPanel::SetShown(bool inShown)
{
    WidgetEditorPanel::SetShown(inShown);
    if (!inShown)
        return;
    if (mContainer == nullptr)
        BuildCatalog();
    else
        ShowPage();
}

void WidgetEditorCatalogPanel::BuildCatalog()
{
    TemplateCatalog catalog = TemplateCatalog::Read(BaseFolder());
    SmartComponent* container = mPanel != nullptr ? mPanel->GetChild("catalog-templates", true) : nullptr;
    RequireComponent(container, "catalog-templates");
    ReleaseTiles();
    mTiles.clear();
    mCatalog = std::move(catalog);
    mContainer = container;
    for (const TemplateEntry& entry : mCatalog->mEntries)
    {
        auto tile = std::make_unique<WidgetTemplateComponent>(entry, mHost);
        tile->AddListener(this);
        mTiles.push_back(std::move(tile));
    }
    mCategory = 0;
    mPage = 0;
    ShowPage();
}

void WidgetEditorCatalogPanel::ShowPage()
{
    if (!mCatalog || mContainer == nullptr)
        return;
    mShown = mCatalog->Page(mCategory, mPage, mContainer->getWidth(), mLayout);
    for (size_t index = 0; index < mTiles.size(); ++index)
    {
        WidgetTemplateComponent& tile = *mTiles[index];
        tile.setVisible(false);
        mContainer->RemoveChildEntry(&tile);
        if (index < mShown.mFirst || index >= mShown.mEnd)
            continue;
        tile.ShowEntry(mShown.mSide);
        tile.setVisible(true);
        mContainer->addChildComponent(tile);
        mContainer->LendSmartChild(tile);
    }
    mPreviousButton->setVisible(mShown.mPrevious);
    mNextButton->setVisible(mShown.mNext);
    mBackButton->setVisible(mShown.mBack);
    // The container places the tiles (a flex box lays its children out here).
    mContainer->LayoutChildren();
}

std::vector<WidgetTemplateComponent*> WidgetEditorCatalogPanel::GetShownTiles() const
{
    std::vector<WidgetTemplateComponent*> shown;
    for (size_t index = mShown.mFirst; index < mShown.mEnd && index < mTiles.size(); ++index)
        shown.push_back(mTiles[index].get());
    return shown;
}

void WidgetEditorCatalogPanel::onSmartComponentClicked(SmartComponent* inComponent, const juce::MouseEvent&)
{
    if (inComponent == nullptr || !mCatalog)
        return;
    if (inComponent == mPreviousButton)
        mPage = TemplateCatalog::PreviousPage(mPage);
    else if (inComponent == mNextButton)
        mPage = TemplateCatalog::NextPage(mPage, mShown.mPageCount);
    else if (inComponent == mBackButton)
    {
        mCategory = 0;
        mPage = 0;
    }
    else if (auto* tile = dynamic_cast<WidgetTemplateComponent*>(inComponent))
    {
        const TemplateEntry& entry = tile->GetEntry();
        if (mCategory != 0)
        {
            // Copies: the advanced panel keeps its texts while this tile may be rebuilt.
            const std::string xml = entry.mXml;
            const std::vector<std::string> extra = entry.mExtraFragments;
            mOwner.ShowAdvancedPanel();
            mOwner.GetAdvancedPanel()->SetXml(xml, extra);
        }
        else
        {
            mCategory = entry.mPosition + 1;
            mPage = 0;
        }
    }
    else
        return;
    ShowPage();
}

} // namespace Velmora::JuceVelmoraLib::Debug
