#include "jucevelmoralib/src/presets/PresetBrowser/SearchResultDialog.h"

#include "jucevelmoralib/src/core/Preset/IPresetManager.h"
#include "jucevelmoralib/src/core/PresetBrowser/LumaketController.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucevelmoralib/src/presets/PresetBrowser/SmartSearchBarPresetBrowser.h"
#include "jucevelmoralib/src/text/JuceText.h"
#include "jucevelmoralib/src/widgets/WidgetAttributeReader.h"

#include <set>
#include <stdexcept>

namespace Velmora::JuceVelmoraLib {

namespace {

constexpr const char* kSectionNames[SearchResultDialog::kSectionCount] = {
    "Instrument", "Type", "Subtype", "Style", "Banks", "Lumaket", "Designer", "Artist"};
// The word of the spoken title, by category.
constexpr const char* kSpokenWords[] = {"instrument", "type", "sub-type", "style", "bank",
                                        "",           "",     "designer", "artist"};
constexpr int kTileHeight = 45;
constexpr int kTileGap = 10;

bool IsUnmodifiedKey(const juce::KeyPress& inKey, int inCode)
{
    return inKey.getKeyCode() == inCode && !inKey.getModifiers().isAnyModifierKeyDown();
}

// What a row that is a flexible layout places the tile by: centred across the row, at most a tile
// high, as wide as its text asks, and a gap after it.
void SetFlexItem(DeclarativeUI::SmartComponent& ioTile, int inWidth)
{
    const auto set = [&ioTile](std::string_view inName, int inValue)
    { ioTile.GetAttributesMap().GetAttribute(inName).mSetter(ioTile, AttributeValue(inValue)); };
    set("align-self", static_cast<int>(juce::FlexItem::AlignSelf::center));
    set("flex-margin-right", kTileGap);
    set("max-height", kTileHeight);
    set("min-width", inWidth);
}

} // namespace

PresetBrowserController& RequireBrowserController(IPresetManager& ioManager)
{
    if (!ioManager.HasPresetBrowserController())
        throw std::runtime_error("The preset Browser Controller hasn't been created yet");
    return *ioManager.GetPresetBrowserController();
}

// ---- One tile ----

SearchResultComponent::SearchResultComponent(const std::string& inName, SearchSuggestion inSuggestion,
                                             SmartSearchBarPresetBrowser* inBar)
    : SmartComponent(inName), mSuggestion(std::move(inSuggestion)), mBar(inBar)
{
}

void SearchResultComponent::mouseDown(const juce::MouseEvent& /*inEvent*/)
{
    SearchResultDialog* dialog = mBar != nullptr ? mBar->GetResultDialog() : nullptr;
    if (dialog == nullptr || mIndex < 0 || mIndex >= static_cast<int>(dialog->GetResultItems().size()))
        return;
    SearchResultComponent* item = dialog->GetResultItems()[static_cast<size_t>(mIndex)];
    if (item == nullptr)
        return;
    // The tile goes with the dialog's next search: nothing of this object is used past this call.
    SmartSearchBarPresetBrowser* bar = mBar;
    bar->ApplySuggestion(*item);
    bar->LoadFirstResult();
}

std::unique_ptr<juce::AccessibilityHandler> SearchResultComponent::createAccessibilityHandler()
{
    return std::make_unique<SearchResultComponentAH>(*this);
}

// ---- The dialog ----

std::unique_ptr<SearchResultDialog> SearchResultDialog::Create(const XmlNode& inNode, const std::string& inName,
                                                               IPresetManager& ioManager,
                                                               DeclarativeUI::SShared& ioShared)
{
    auto dialog = std::make_unique<SearchResultDialog>(inName, RequireBrowserController(ioManager));
    const WidgetAttributeReader reader(inNode, ioShared);
    if (auto colour = reader.Colour("item-bg-color"))
        dialog->mItemBgColour = *colour;
    if (auto colour = reader.Colour("item-text-color"))
        dialog->mItemTextColour = *colour;
    if (auto colour = reader.Colour("item-text-color-active"))
        dialog->mItemTextColourActive = *colour;
    dialog->mSearchResultWidth = reader.Integer("search-result-width", 0);
    return dialog;
}

SearchResultDialog::SearchResultDialog(const std::string& inName, PresetBrowserController& ioBrowser)
    : SmartComponent(inName), mBrowser(ioBrowser), mStoreController(dynamic_cast<LumaketController*>(&ioBrowser))
{
    setVisible(false);
}

void SearchResultDialog::UpdateAfterChildrenLoading()
{
    const auto findAll =
        [this](std::array<SmartComponent*, kSectionCount>& outFound, const char* inSuffix, const char* inKind)
    {
        for (int section = 0; section < kSectionCount; ++section)
            outFound[static_cast<size_t>(section)] = GetChild(std::string(kSectionNames[section]) + inSuffix);
        for (SmartComponent* found : outFound)
            if (found == nullptr)
                throw std::runtime_error(std::string("SearchResultDialog not all mandatory ") + inKind +
                                         " component have been found.");
        for (SmartComponent* found : outFound)
            found->setWantsKeyboardFocus(false);
    };
    findAll(mSections, " Filter Result", "Results");
    for (SmartComponent* section : mSections)
        section->SetBackgroundColour(juce::Colour(0x00FFFFFFu));
    findAll(mZones, " Filter Zone", "Zones");
    // Read once, in the description's units: the dialog's height follows its rows, and its zones
    // would follow it; each search scales it to the editor's size then.
    const float scale = GetScale();
    mRowHeight = scale > 0.0f ? static_cast<float>(mZones[0]->getHeight()) / scale : 0.0f;
    setAlwaysOnTop(true);
}

void SearchResultDialog::LayoutChildren()
{
    HideDialog();
    SmartComponent::LayoutChildren();
}

SearchResultComponent* SearchResultDialog::GetHighlightedItem() const
{
    if (!mHighlightActive || mHighlightIndex < 0 || mHighlightIndex >= static_cast<int>(mItems.size()))
        return nullptr;
    return mItems[static_cast<size_t>(mHighlightIndex)];
}

void SearchResultDialog::HideDialog()
{
    if (SearchResultComponent* item = GetHighlightedItem())
        item->SetTextColour(GetTextColour());
    setVisible(false);
    mShown = false;
}

bool SearchResultDialog::IsActiveFilter(const SearchSuggestion& inSuggestion) const
{
    for (const ActiveFilter& filter : mBrowser.GetActiveFilters().GetFilters())
        if (filter.category == inSuggestion.mCategory && filter.label == inSuggestion.mName)
            return true;
    return false;
}

void SearchResultDialog::ShowResults(const std::string& inText, int inX, int inY, int inWidth)
{
    for (SearchResultComponent* item : mItems)
        if (auto* section = dynamic_cast<SmartComponent*>(item->getParentComponent()))
            section->DeleteChildEntry(item);
    mItems.clear();
    mHighlightActive = false;
    if (mSections[0] == nullptr)
        return;

    const float scale = GetScale();
    const int rowHeight = juce::roundToInt(mRowHeight * scale);
    setTopLeftPosition(inX, inY);
    // Every row at its full size while the tiles are placed (an empty dialog has no height).
    setSize(mSearchResultWidth != 0 ? static_cast<int>(static_cast<float>(mSearchResultWidth) * scale) : inWidth,
            rowHeight * kSectionCount);
    for (int section = 0; section < kSectionCount; ++section)
    {
        SmartComponent& zone = *mZones[static_cast<size_t>(section)];
        zone.setBounds(zone.getX(), rowHeight * section, zone.getWidth(), rowHeight);
    }

    std::array<int, kSectionCount> counts{};
    std::array<const SearchResultComponent*, kSectionCount> lastTiles{};
    for (SearchSuggestion& suggestion : FindSearchSuggestions(mBrowser, inText))
    {
        const int sectionIndex = SearchFilters::GetSection(suggestion.mCategory);
        SmartComponent& section = *mSections[static_cast<size_t>(sectionIndex)];
        const int tileWidth = 16 * static_cast<int>(suggestion.mName.size()) + 30;
        const SearchResultComponent* last = lastTiles[static_cast<size_t>(sectionIndex)];
        const int gap = static_cast<int>(scale * static_cast<float>(tileWidth + kTileGap));
        const bool fits = last != nullptr ? last->getRight() + gap < section.getWidth() : section.getWidth() > 0;
        if (!fits)
            continue;

        const std::string name = std::string(SearchFilters::GetDisplayName(suggestion.mCategory)) + " " +
                                 suggestion.mName + " Filter Result";
        auto owned = std::make_unique<SearchResultComponent>(name, suggestion, mSearchBar);
        SearchResultComponent* tile = owned.get();
        tile->SetTextColour(GetTextColour());
        tile->SetBackgroundColour(GetBackground().GetColour());
        tile->SetText(suggestion.mName);
        SetFlexItem(*tile, tileWidth);
        const int x = last != nullptr ? last->getRight() + static_cast<int>(scale * kTileGap) : 0;
        tile->setBounds(x, 0, tileWidth, kTileHeight);
        section.addAndMakeVisible(tile);
        section.AddSmartChild(std::move(owned));

        juce::Font font = section.GetTextPart().GetScaledFont();
        font.setHeight(28.0f * scale);
        tile->SetFont(font, true);
        if (GetHoverColour().getARGB() != 0x00FFFFFFu)
            tile->GetHoverDrawable().SetBackgroundColour(GetHoverColour());
        tile->SetRoundedCorners(ADrawable::kAllSides);
        tile->SetRoundedCornersSize(10.0f * scale);
        tile->SetIndex(static_cast<int>(mItems.size()));
        tile->setWantsKeyboardFocus(true);
        const std::string word = kSpokenWords[static_cast<int>(suggestion.mCategory)];
        tile->setTitle(ToJuceText((sectionIndex == 5 ? std::string("Search in lumaket") : "Filter by " + word) + " : " +
                                  suggestion.mName + ". Press Enter to add this filter"));
        mItems.push_back(tile);
        // A flexible row places the tile now: the next tile's fit is measured from where this one lies.
        section.LayoutChildren();
        ++counts[static_cast<size_t>(sectionIndex)];
        lastTiles[static_cast<size_t>(sectionIndex)] = tile;
    }

    int visibleRows = 0;
    for (int count : counts)
        visibleRows += count > 0 ? 1 : 0;
    setSize(getWidth(), rowHeight * visibleRows);
    // The shown rows stack from the top, each a row high.
    int row = 0;
    for (int section = 0; section < kSectionCount; ++section)
    {
        const bool filled = counts[static_cast<size_t>(section)] > 0;
        SmartComponent& zone = *mZones[static_cast<size_t>(section)];
        zone.setVisible(filled);
        if (filled)
            zone.setBounds(zone.getX(), rowHeight * row++, zone.getWidth(), rowHeight);
    }
    if (visibleRows > 0)
    {
        RefreshItemColours();
        setVisible(true);
        mShown = true;
    }
    else
    {
        HideDialog();
    }
    repaint();
}

void SearchResultDialog::RefreshItemColours()
{
    for (size_t i = 0; i < mItems.size(); ++i)
    {
        SearchResultComponent& item = *mItems[i];
        if (mHighlightActive && static_cast<int>(i) == mHighlightIndex)
        {
            item.SetBackgroundColour(item.GetHoverColour());
        }
        else
        {
            item.SetBackgroundColour(mItemBgColour);
            item.SetTextColour(IsActiveFilter(item.GetSuggestion()) ? mItemTextColourActive : mItemTextColour);
        }
        item.repaint();
    }
}

int SearchResultDialog::CountUpTo(int inSection) const
{
    int count = 0;
    for (const SearchResultComponent* item : mItems)
        count += SearchFilters::GetSection(item->GetSuggestion().mCategory) <= inSection ? 1 : 0;
    return count;
}

int SearchResultDialog::SectionOfHighlight() const
{
    if (!mHighlightActive)
        return kSectionCount;
    for (int section = 0; section < kSectionCount; ++section)
        if (mHighlightIndex < CountUpTo(section))
            return section;
    return kSectionCount;
}

void SearchResultDialog::Highlight(int inIndex)
{
    mHighlightActive = true;
    mHighlightIndex = inIndex;
    if (SearchResultComponent* item = GetHighlightedItem())
        GrabFocusIfShowing(*item);
    RefreshItemColours();
}

void SearchResultDialog::MoveHighlightDown()
{
    const int count = static_cast<int>(mItems.size());
    if (!mHighlightActive)
    {
        if (count > 0)
            Highlight(0);
        return;
    }
    const int section = SectionOfHighlight();
    if (section > kSectionCount - 2)
        return;
    int index = mHighlightIndex;
    while (index < count - 1)
    {
        ++index;
        mHighlightIndex = index;
        if (SectionOfHighlight() != section)
            break;
    }
    Highlight(index);
}

bool SearchResultDialog::keyPressed(const juce::KeyPress& inKey)
{
    if (IsUnmodifiedKey(inKey, juce::KeyPress::tabKey))
        return SmartComponent::keyPressed(inKey);
    const bool arrow = !inKey.getModifiers().isAnyModifierKeyDown() && mShown;
    const int count = static_cast<int>(mItems.size());
    const auto backToBar = [this](bool inRecolour)
    {
        mHighlightActive = false;
        if (mSearchBar != nullptr)
            GrabFocusIfShowing(*mSearchBar);
        if (inRecolour)
            RefreshItemColours();
    };
    if (arrow && inKey.getKeyCode() == juce::KeyPress::downKey)
    {
        MoveHighlightDown();
        return true;
    }
    if (arrow && inKey.getKeyCode() == juce::KeyPress::upKey)
    {
        const int section = SectionOfHighlight();
        if (!mHighlightActive)
            backToBar(false);
        else if (section == 0)
            backToBar(true);
        else
        {
            int index = mHighlightIndex;
            while (true)
            {
                if (index == 0)
                {
                    backToBar(true);
                    break;
                }
                --index;
                mHighlightIndex = index;
                const int previous = SectionOfHighlight();
                if (previous != section)
                {
                    const int first = index - (CountUpTo(previous) - CountUpTo(previous - 1)) + 1;
                    if (first < 0 || first >= count)
                        backToBar(true);
                    else
                        Highlight(first);
                    break;
                }
            }
        }
        return true;
    }
    const bool left = arrow && inKey.getKeyCode() == juce::KeyPress::leftKey;
    if (left || (arrow && inKey.getKeyCode() == juce::KeyPress::rightKey))
    {
        if (!mHighlightActive)
        {
            RefreshItemColours();
            return true;
        }
        const auto inside = [this](int inIndex)
        {
            const SearchResultComponent& item = *mItems[static_cast<size_t>(inIndex)];
            return item.getX() + item.getWidth() <= getWidth();
        };
        int target = left ? 0 : count - 1;
        for (int index = mHighlightIndex + (left ? -1 : 1); index >= 0 && index < count; index += left ? -1 : 1)
            if (inside(index))
            {
                target = index;
                break;
            }
        Highlight(std::max(target, 0));
        return true;
    }
    return mSearchBar != nullptr && mSearchBar->keyPressed(inKey, this);
}

void SearchResultDialog::focusGained(FocusChangeType /*inCause*/)
{
    for (DeclarativeUI::ISmartComponentListener* listener : std::set(GetListeners()))
        listener->onSmartComponentFocusGained(this);
}

void SearchResultDialog::focusLost(FocusChangeType /*inCause*/)
{
    const juce::Component* focused = juce::Component::getCurrentlyFocusedComponent();
    if (focused != this && (focused == nullptr || !isParentOf(focused)))
    {
        HideDialog();
        mHighlightActive = false;
        RefreshItemColours();
    }
    for (DeclarativeUI::ISmartComponentListener* listener : std::set(GetListeners()))
        listener->onSmartComponentFocusLost(this);
}

} // namespace Velmora::JuceVelmoraLib
