#include "jucevelmoralib/src/presets/Store/PurchasablePacksFilter.h"

#include "basictools/CException.h"
#include "jucevelmoralib/src/core/Preset/IPresetManager.h"
#include "jucevelmoralib/src/core/Store/CatalogueSource.h"
#include "jucevelmoralib/src/declarative/graphics/DrawableImage.h"
#include "jucevelmoralib/src/declarative/graphics/DrawableLine.h"
#include "jucevelmoralib/src/presets/PresetBrowser/EditableButton.h"
#include "jucevelmoralib/src/text/JuceText.h"
#include "jucevelmoralib/src/widgets/WidgetAttributeReader.h"

#include <cmath>

#undef VELMORA_FILE
#define VELMORA_FILE "jucevelmoralib/src/Lumaket/PurchasablePacksFilter.cpp"

namespace Velmora::JuceVelmoraLib {

namespace {

constexpr juce::uint32 kTransparentWhite = 0x00FFFFFF;

template <class Kind = ADrawable>
Kind* FindDrawable(const std::vector<std::unique_ptr<IDrawable>>& inDrawables, const std::string& inName)
{
    for (const auto& drawable : inDrawables)
        if (drawable->GetTitle() == inName)
            return dynamic_cast<Kind*>(drawable.get());
    return nullptr;
}

template <class Kind = ADrawable>
Kind* FindDrawable(const DeclarativeUI::SmartComponent& inTile, const std::string& inName)
{
    return FindDrawable<Kind>(inTile.GetExtraDrawables(), inName);
}

float TextWidth(const ADrawable& inDrawable, const std::string& inText)
{
    return inDrawable.GetTextPart().GetScaledFont().getStringWidthFloat(ToJuceText(inText));
}

} // namespace

std::unique_ptr<PurchasablePacksFilter> PurchasablePacksFilter::Create(const XmlNode& inNode, const std::string& inName,
                                                                       IPresetManager& ioManager,
                                                                       DeclarativeUI::SShared& ioShared)
{
    const SFilledComponentData data = ReadFilledComponentData(inNode, ioShared);
    auto* controller = dynamic_cast<LumaketController*>(ioManager.GetPresetBrowserController());
    if (controller == nullptr)
        throw CException("Can't use PurchasablePacksFilter if there's no LumaketController !", VELMORA_LOCATION,
                         __LINE__);
    const WidgetAttributeReader reader(inNode, ioShared);
    PackTileLooks looks;
    if (const auto colour = reader.Colour("notification-color"))
        looks.mNotificationColour = *colour;
    looks.mCountUsesBaselineColour = reader.Flag("preset-count-color-as-baseline", false);
    return std::make_unique<PurchasablePacksFilter>(inName, data, *controller, looks);
}

PurchasablePacksFilter::PurchasablePacksFilter(const std::string& inName, const SFilledComponentData& inData,
                                               LumaketController& ioController, PackTileLooks inLooks)
    : SmartFilledComponent(inName, inData), mController(ioController), mLooks(inLooks)
{
    RegisterSlot<void(const std::string&)>("FilterBanks", DeclarativeUI::e_void_string,
                                           [this](const std::string& inText) { FilterBanks(inText); });
}

void PurchasablePacksFilter::InitAfterBuild()
{
    SmartFilledComponent::InitAfterBuild();
    const auto* price = FindDrawable(GetDrawableTemplates(), "Sound Bank Price 1");
    mPriceColour = price != nullptr ? price->GetTextColour() : ADrawable::GetTextColour();
    if (const auto* baseline = FindDrawable(GetDrawableTemplates(), "Sound Bank Baseline"))
        mBaselineColour = baseline->GetTextColour();
}

void PurchasablePacksFilter::InitAfterAllGUILoaded(DeclarativeUI::SShared& ioShared)
{
    SimpleFilledComponent::InitAfterAllGUILoaded(ioShared);
}

void PurchasablePacksFilter::LayoutItem(size_t inIndex)
{
    if (inIndex < mItems.size())
        RefreshItem(inIndex);
}

void PurchasablePacksFilter::DecorateItem(EditableButton& ioItem, const std::string& inName, bool inSelected,
                                          bool /*inKnown*/)
{
    if (ioItem.IsTextDisplayed())
        ioItem.SetTextDisplayed(false);
    const juce::Colour nameColour = inSelected ? mData.mTextColourActive : ADrawable::GetTextColour();
    const juce::Colour baselineColour = inSelected ? mData.mTextColourActive : mBaselineColour;
    const PresetPackShortInfo pack = mController.GetPresetPackShortInfo(inName);

    if (ADrawable* name = FindDrawable(ioItem, "Sound Bank Name"))
    {
        name->SetTextColour(nameColour);
        name->SetText(pack.name);
    }
    if (ADrawable* count = FindDrawable(ioItem, "Sound Bank Count"))
    {
        count->SetTextColour(mLooks.mCountUsesBaselineColour ? baselineColour : nameColour);
        count->SetText(std::to_string(pack.preset_count) + " presets");
    }
    FillPrices(ioItem, pack);
    if (ADrawable* baseline = FindDrawable(ioItem, "Sound Bank Baseline"))
    {
        baseline->SetTextColour(baselineColour);
        baseline->SetText(pack.baseline);
    }
    if (auto* icon = FindDrawable<DrawableImage>(ioItem, "Sound Bank Icon"))
        icon->SetImagePath(GetPackIconPath(pack, mController.GetIconsRoot()));
    if (ADrawable* marker = FindDrawable(ioItem, "Sound Bank New Icon"))
        marker->SetTextColour(pack.is_new ? mLooks.mNotificationColour : juce::Colour(0x00000000));
}

void PurchasablePacksFilter::FillPrices(DeclarativeUI::SmartComponent& ioTile, const PresetPackShortInfo& inPack)
{
    ADrawable* current = FindDrawable(ioTile, "Sound Bank Price 1");
    ADrawable* full = FindDrawable(ioTile, "Sound Bank Price 2");
    if (current == nullptr || full == nullptr)
        return;
    auto* strike = FindDrawable<DrawableLine>(ioTile, "Sound Bank Price Strikethrough");
    const juce::Colour textColour = ADrawable::GetTextColour();
    current->SetTextColour(textColour);
    if (strike != nullptr)
        strike->SetColour(juce::Colour(kTransparentWhite));
    full->SetTextColour(textColour);

    if (inPack.is_free)
    {
        current->SetText("");
        full->SetText(mShowFreeText ? "Free" : "");
    }
    else if (!inPack.is_currently_free && inPack.price == inPack.base_price)
    {
        current->SetText("");
        full->SetText(inPack.price);
    }
    else
    {
        std::string shown = inPack.is_currently_free ? std::string("Free") : inPack.price;
        if (strike != nullptr)
        {
            full->SetTextColour(mPriceColour);
            full->SetText(inPack.base_price);
            const float fullWidth = std::ceil(TextWidth(*full, inPack.base_price));
            const float spaceWidth = std::ceil(TextWidth(*current, " "));
            // The current price is pushed right of the struck full price; a font whose space has no
            // width cannot push it, so it gets no padding.
            if (spaceWidth > 0.0f)
                shown.insert(0, static_cast<size_t>(std::floor(fullWidth / spaceWidth)) + 2, ' ');
            current->SetText(shown);
            strike->SetColour(mPriceColour);
            const juce::Rectangle<float> box = strike->GetNearestReferenceBounds();
            const juce::Rectangle<float> fullBox = full->GetPixelBounds();
            if (box.getWidth() <= 0.0f || box.getHeight() <= 0.0f)
                strike->SetLine({});
            else
            {
                const float startX = strike->GetLine().mX1;
                const float y = (fullBox.getY() + fullBox.getHeight() * 0.5f) / box.getHeight();
                strike->SetLine({startX, y, (startX * box.getWidth() + fullWidth) / box.getWidth(), y});
            }
        }
        else
        {
            full->SetText("");
            current->SetText(shown);
        }
    }

    ADrawable* delimiter = FindDrawable(ioTile, "Sound Bank Price Delimiter");
    if (delimiter == nullptr)
        return;
    float x = 0.0f;
    if (!current->GetText().empty())
        x = TextWidth(*current, current->GetText());
    else if (!full->GetText().empty())
        x = TextWidth(*full, full->GetText());
    else
        delimiter->SetText("");
    delimiter->SetTextX(x);
    if (ADrawable* count = FindDrawable(ioTile, "Sound Bank Count"))
        count->SetTextX(x + TextWidth(*delimiter, delimiter->GetText()));
}

void PurchasablePacksFilter::onSmartComponentMouseEnter(DeclarativeUI::SmartComponent* inComponent,
                                                        const juce::MouseEvent& inEvent)
{
    SmartFilledComponent::onSmartComponentMouseEnter(inComponent, inEvent);
    if (inComponent == nullptr)
        return;
    if (ADrawable* play = FindDrawable(*inComponent, "Sound Bank Play"))
    {
        play->SetTextColour(juce::Colours::white);
        play->SetBackgroundColour(juce::Colours::white);
    }
}

void PurchasablePacksFilter::onSmartComponentMouseExit(DeclarativeUI::SmartComponent* inComponent,
                                                       const juce::MouseEvent& inEvent)
{
    SmartFilledComponent::onSmartComponentMouseExit(inComponent, inEvent);
    if (inComponent == nullptr)
        return;
    if (ADrawable* play = FindDrawable(*inComponent, "Sound Bank Play"))
    {
        play->SetTextColour(juce::Colour(kTransparentWhite));
        play->SetBackgroundColour(juce::Colour(kTransparentWhite));
    }
}

SqlClause PurchasablePacksFilter::BuildFilterQuery(const std::string& inText)
{
    return {"SELECT name FROM `Purchasable_Packs` WHERE name LIKE ? ORDER BY product_id DESC",
            {MakeLikePattern(inText)}};
}

void PurchasablePacksFilter::FilterBanks(const std::string& inText)
{
    if (SmartFilledController* controller = GetController())
    {
        controller->UpdateItems(BuildFilterQuery(inText), true);
        controller->RefreshViews();
    }
    repaint();
}

} // namespace Velmora::JuceVelmoraLib
