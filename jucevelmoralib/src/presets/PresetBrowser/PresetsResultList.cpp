#include "jucevelmoralib/src/presets/PresetBrowser/PresetsResultList.h"

#include "jucevelmoralib/src/core/Preset/IPresetManager.h"
#include "jucevelmoralib/src/core/Preset/PresetData.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserModel.h"
#include "jucevelmoralib/src/core/Utils/XMLUtils.h"
#include "jucevelmoralib/src/declarative/AsyncModal.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/presets/PresetBrowser/BankSubMenu.h"
#include "jucevelmoralib/src/presets/UserPresets/PlaylistController.h"
#include "jucevelmoralib/src/presets/UserPresets/TagsController.h"
#include "jucevelmoralib/src/text/JuceText.h"
#include "jucevelmoralib/src/widgets/WidgetAttributeReader.h"
#include "jucevelmoralib/src/widgets/ZoomableComponent.h"
#include "jucevelmoralib/src/widgets/buttons/Button.h"
#include "jucevelmoralib/src/widgets/dialogs/MessagePopup.h"

#include "basictools/CException.h"
#include "basictools/CLog.h"
#include "basictools/PathRules.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace Velmora::JuceVelmoraLib {

namespace {

// The arrow codes the browser controller's keys are written with.
constexpr int kUpArrowCode = 0xF700;
constexpr int kDownArrowCode = 0xF701;

using DeclarativeUI::e_void_int;
using DeclarativeUI::e_void_string;
using DeclarativeUI::e_void_void;

// Menu ids of the context menu's own entries; tags take 2, 3, ... below the first of these.
constexpr int kTagsTitleId = 1;
constexpr int kFirstTagId = 2;
constexpr int kDeleteId = 100000;
constexpr int kNewPlaylistId = 100001;
constexpr int kFirstPlaylistId = 200000;

std::string PresetCountText(int inCount)
{
    return std::to_string(inCount) + " preset" + (inCount > 1 ? "s" : "");
}

struct ColumnSpec
{
    float mWidth;
    float mInset;
    int mJustification;
};

std::vector<ColumnSpec> ListColumns(PresetsResultList::ColumnsToDisplay inColumns)
{
    switch (inColumns)
    {
    case PresetsResultList::NameOnly:
        return {{1.0f, 0.0f, 36}};
    case PresetsResultList::TwoColumns:
        return {{0.64f, 0.11f, 33}, {0.5f, 0.04f, 33}};
    default:
        return {{0.36f, 0.07f, 33}, {0.3f, 0.02f, 33}, {0.3f, 0.02f, 33}};
    }
}

void ApplyColumns(std::vector<SResultListColumn>& ioColumns, const std::vector<ColumnSpec>& inSpecs)
{
    ioColumns.resize(inSpecs.size());
    for (size_t i = 0; i < inSpecs.size(); ++i)
    {
        ioColumns[i].mRelativeWidth = inSpecs[i].mWidth;
        ioColumns[i].mRelativeIndent = inSpecs[i].mInset;
        ioColumns[i].mJustification = inSpecs[i].mJustification;
    }
}

bool NoModifier(const juce::ModifierKeys& inMods)
{
    return !inMods.isShiftDown() && !inMods.isCtrlDown() && !inMods.isAltDown() && !inMods.isCommandDown();
}

// The digit 1 to 9 of the key, from the main row or the keypad; 0 for any other key.
int TagDigit(const juce::KeyPress& inKey)
{
    const int code = inKey.getKeyCode();
    if (code >= '1' && code <= '9')
        return code - '0';
    if (code >= juce::KeyPress::numberPad1 && code <= juce::KeyPress::numberPad9)
        return code - juce::KeyPress::numberPad0;
    return 0;
}

int Truncate(double inValue)
{
    return XMLUtils::TruncateToInt32(inValue);
}

} // namespace

//--- Controller link -------------------------------------------------------------------------------

PresetsResultListController::PresetsResultListController(PresetBrowserController* inBrowserController)
    : mBrowserController(inBrowserController)
{
}

PresetBrowserModel* PresetsResultListController::GetModel() const
{
    return mBrowserController != nullptr ? mBrowserController->GetModel() : nullptr;
}

IPresetManager* PresetsResultListController::GetPresetManager() const
{
    return mBrowserController != nullptr ? mBrowserController->GetPresetManager() : nullptr;
}

//--- The list --------------------------------------------------------------------------------------

PresetsResultList::PresetsResultList(const std::string& inName,
                                     std::unique_ptr<PresetsResultListController>&& inController,
                                     const SResultListInfos& inInfos, ColumnsToDisplay inColumns,
                                     const juce::Colour& /*inAccent*/, const std::string& inText)
    : ResultList(inName, inInfos, *this, inText), mController(std::move(inController)), mColumnsToDisplay(inColumns)
{
    mRows.emplace_back();
    mDragEnabled = true;
    mRightClickEnabled = true;
    RegisterSignal("StartDraggingPreset", e_void_void, &mStartDraggingPreset);
    RegisterSignal("StartDraggingPresetRestricted", e_void_void, &mStartDraggingPresetRestricted);
    RegisterSignal("StartDraggingPresetList", e_void_int, &mStartDraggingPresetList);
    RegisterSignal("PresetDropped", e_void_void, &mPresetDropped);
    RegisterSignal("OpenRecommendation", e_void_void, &mOpenRecommendation);
    RegisterSignal("EscapePressed", e_void_void, &mEscapePressed);
    RegisterSignal("CreateNewPlaylist", e_void_void, &mCreateNewPlaylist);
    RegisterSignal("NbPresetsChanged", e_void_string, &mNbPresetsChanged);
    RegisterSlot<void()>("OpenRecommendation", e_void_void, [this] { OpenRecommendation(); });
    ApplyColumns(mColumns, ListColumns(inColumns));
}

PresetsResultList::~PresetsResultList() = default;

PresetBrowserController* PresetsResultList::BrowserController() const
{
    return mController != nullptr ? mController->GetBrowserController() : nullptr;
}

PresetBrowserModel* PresetsResultList::Model() const
{
    return mController != nullptr ? mController->GetModel() : nullptr;
}

void PresetsResultList::SetRows(std::vector<SBrowserRow> inRows)
{
    mRows = std::move(inRows);
    RefreshRows();
}

void PresetsResultList::RefreshRows()
{
    RefreshAfterRowsChanged();
    UpdatePresetCount();
}

void PresetsResultList::UpdatePresetCount()
{
    mNbPresetsChanged(PresetCountText(GetNumRows()));
}

bool PresetsResultList::CanSelectRow(int inRow) const
{
    return inRow >= 0 && inRow < GetNumRows() && mRows[static_cast<size_t>(inRow)].isLoadable;
}

//--- Geometry --------------------------------------------------------------------------------------

int PresetsResultList::GetHeartCentreX() const
{
    const int margin = Truncate(static_cast<float>(getWidth()) * mPaddingX);
    const int inset = mColumns.empty() ? 0 : mColumns.front().mTextX - mColumns.front().mX;
    return margin + inset / 2;
}

bool PresetsResultList::IsInHeartZone(int inX) const
{
    const int quarter = GetRowHeight() / 4;
    const int centre = GetHeartCentreX();
    return inX > centre - quarter && inX < centre + quarter;
}

juce::Rectangle<int> PresetsResultList::GetHeartBox(int inRow) const
{
    const int rowH = GetRowHeight();
    return {GetHeartCentreX() - rowH / 2, inRow * rowH, rowH, rowH};
}

juce::Rectangle<int> PresetsResultList::GetFeaturedBox(int inRow) const
{
    const int rowH = GetRowHeight();
    const int margin = Truncate(static_cast<float>(getWidth()) * mPaddingX);
    const int width0 = mColumns.empty() ? 0 : mColumns.front().mWidth;
    const int offset = Truncate(GetScale() * static_cast<float>(mFeaturedOffset));
    return {margin + width0 - rowH / 2 - offset, inRow * rowH, rowH, rowH};
}

int PresetsResultList::GetColumnTextWidth(int inColumn) const
{
    if (inColumn < 0 || static_cast<size_t>(inColumn) >= mColumns.size())
        return 0;
    return ResultList::GetColumnTextWidth(inColumn) - GetRowHeight();
}

//--- Painting --------------------------------------------------------------------------------------

void PresetsResultList::PaintBackground(juce::Graphics& ioGraphics)
{
    ResultList::PaintBackground(ioGraphics);
    if (!mBuilt)
        return;
    const int rowH = GetRowHeight();
    const int numRows = GetNumRows();
    int first = 0;
    int last = numRows - 1;
    if (ZoomableComponent* container = GetScrollContainer())
    {
        const auto& viewport = container->GetViewport();
        first = std::clamp(viewport.getViewPositionY() / rowH - 1, 0, std::max(numRows - 1, 0));
        last = std::clamp((viewport.getViewPositionY() + viewport.getViewHeight() - 1) / rowH, 0, numRows - 1);
    }
    const juce::Font font = ResultListFont(std::string(kIconFontName), 1.3f * GetFontHeight());
    ioGraphics.setFont(font);
    for (int r = first; r <= last && r < numRows; ++r)
    {
        const SBrowserRow& row = mRows[static_cast<size_t>(r)];
        juce::Colour colour = IsSelected(r)                           ? mTextActiveColor
                              : (r == mHoveredRow || r == mMarkedRow) ? mTextHoverColor
                                                                      : GetTextColour();
        if (!CanSelectRow(r))
            colour = colour.withAlpha(static_cast<uint8_t>(std::lround(colour.getAlpha() / 2.0)));
        if (row.isFeatured)
        {
            ioGraphics.setColour(colour);
            ioGraphics.drawText(juce::String::charToString(kFeaturedGlyph), GetFeaturedBox(r),
                                juce::Justification::centred, false);
        }
        if (row.isFavorite)
        {
            ioGraphics.setColour(colour);
            ioGraphics.drawText(juce::String::charToString(kHeartFilledGlyph), GetHeartBox(r),
                                juce::Justification::centred, false);
        }
        else if (r == mHoveredRow)
        {
            ioGraphics.setColour(mTextHoverColor.withAlpha(static_cast<uint8_t>(0x33)));
            ioGraphics.drawText(juce::String::charToString(kHeartEmptyGlyph), GetHeartBox(r),
                                juce::Justification::centred, false);
        }
    }
}

//--- Mouse and keys --------------------------------------------------------------------------------

void PresetsResultList::BaseMouseUp(const juce::MouseEvent& inEvent, bool inKeepSelection)
{
    const bool kept = IsKeepSelectionOnClick();
    SetKeepSelectionOnClick(inKeepSelection);
    ResultList::mouseUp(inEvent);
    SetKeepSelectionOnClick(kept);
}

void PresetsResultList::mouseUp(const juce::MouseEvent& inEvent)
{
    if (IsDragging())
    {
        mPresetDropped();
        if (mDragEnded)
        {
            // The source may be gone by the time the posted end runs.
            juce::Component::SafePointer<PresetsResultList> self(this);
            juce::MessageManager::callAsync(
                [self]
                {
                    if (self != nullptr)
                        self->DragEnded();
                });
        }
        ResultList::mouseUp(inEvent);
        return;
    }
    // A control-click is the command click of multiple selection on this platform; only the
    // pop-up button opens the menu.
    if (inEvent.mods.isPopupMenu())
    {
        HandleRightClick(inEvent);
        return;
    }
    if (IsInHeartZone(inEvent.x))
        BaseMouseUp(inEvent, true);
    else
        ResultList::mouseUp(inEvent);
}

void PresetsResultList::HandleRowCommand(int inCommand, int inRow, int inX, const juce::ModifierKeys& inMods)
{
    if (inRow < 0 || inRow >= GetNumRows())
        return;
    if (!mRows[static_cast<size_t>(inRow)].isLoadable)
    {
        if (PresetBrowserController* browser = BrowserController())
            browser->OnUnloadableRowCommand(inCommand, inRow);
        return;
    }
    if (IsInHeartZone(inX))
    {
        const std::vector<int> rows = IsSelected(inRow) ? GetSelection() : std::vector<int>{inRow};
        SetRowsFavorite(rows, !mRows[static_cast<size_t>(inRow)].isFavorite);
        SetKeepSelectionOnClick(false);
        return;
    }
    ResultList::HandleRowCommand(inCommand, inRow, inX, inMods);
}

bool PresetsResultList::keyPressed(const juce::KeyPress& inKey)
{
    const juce::ModifierKeys mods = inKey.getModifiers();
    const int code = inKey.getKeyCode();
    // The browser controller hears the key first (a played playlist steps with the arrows); it
    // counts the arrows by their codes as the other desktop delivers them.
    if (PresetBrowserController* browser = BrowserController())
    {
        const int browserCode = code == juce::KeyPress::upKey     ? kUpArrowCode
                                : code == juce::KeyPress::downKey ? kDownArrowCode
                                                                  : code;
        if (browser->HandlePlaylistKey(browserCode))
            return true;
    }
    if (code == juce::KeyPress::escapeKey && NoModifier(mods))
    {
        mEscapePressed();
        return ResultList::keyPressed(inKey);
    }
    const bool command = (mods.isCommandDown() || mods.isCtrlDown()) && !mods.isAltDown();
    if (command && TagDigit(inKey) > 0)
    {
        if (GetSelection().empty())
            return ResultList::keyPressed(inKey);
        ToggleTagAtIndex(TagDigit(inKey) - 1, GetSelectionTagsInfo(GetSelection()));
        return true;
    }
    if (command && (code == 'L' || code == 'l') && !GetSelection().empty())
    {
        const int first = GetSelection().front();
        if (first >= 0 && first < GetNumRows())
            SetRowsFavorite(GetSelection(), !mRows[static_cast<size_t>(first)].isFavorite);
        return true;
    }
    if (code == juce::KeyPress::deleteKey)
        if (const std::optional<PresetBrowserModel::TagInfo> tag = GetCurrentTag())
        {
            ToggleTag(*tag, GetSelectionTagsInfo(GetSelection()));
            return true;
        }
    return ResultList::keyPressed(inKey);
}

std::optional<PresetBrowserModel::TagInfo> PresetsResultList::GetCurrentTag() const
{
    PresetBrowserController* browser = BrowserController();
    PresetBrowserModel* model = Model();
    if (browser == nullptr || model == nullptr)
        return std::nullopt;
    const std::string name = browser->GetCurrentTagName();
    if (name.empty())
        return std::nullopt;
    for (PresetBrowserModel::TagInfo& tag : model->GetTagInfos(false))
        if (tag.mName == name)
            return std::move(tag);
    return std::nullopt;
}

void PresetsResultList::focusGained(FocusChangeType inCause)
{
    std::string prefix;
    if (PresetBrowserController* browser = BrowserController())
        if (auto* tags = dynamic_cast<TagsController*>(browser->GetTagsSide()))
            prefix = tags->GetCurrentTagDisplayName();
    UpdateAccessibleTitle(prefix, false);
    SmartComponent::focusGained(inCause);
    UpdatePresetCount();
}

void PresetsResultList::InitAfterAllGUILoaded(DeclarativeUI::SShared& ioShared)
{
    ResultList::InitAfterAllGUILoaded(ioShared);
    InitPopups(ioShared);
    UpdatePresetCount();
}

void PresetsResultList::UpdateAccessibleTitle(const std::string& inPrefix, bool inForce)
{
    if (GetSelection().empty())
    {
        std::string title = inPrefix.empty() ? std::string() : inPrefix + " presets, ";
        title += std::to_string(GetNumRows()) + " presets found";
        SetAccessibilityTexts(title, getHelpText().toStdString(), {}, hasKeyboardFocus(false));
        return;
    }
    const int last = GetSelection().back();
    if (last < 0 || last >= GetNumRows())
        return;
    const SBrowserRow& row = mRows[static_cast<size_t>(last)];
    const std::string title = row.name + (row.isFavorite ? ", liked" : "");
    if (inForce || getTitle() != ToJuceText(title))
        SetAccessibilityTexts(title, {}, {}, hasKeyboardFocus(false));
}

//--- Favourites and tags ---------------------------------------------------------------------------

void PresetsResultList::SetRowsFavorite(const std::vector<int>& inRows, bool inValue)
{
    std::unordered_map<int, SBrowserRow> changed;
    for (int row : inRows)
    {
        if (row < 0 || row >= GetNumRows())
            continue;
        mRows[static_cast<size_t>(row)].isFavorite = inValue;
        changed.emplace(row, mRows[static_cast<size_t>(row)]);
    }
    for (ResultList::IListener* listener : std::set<ResultList::IListener*>(mListeners))
        if (auto* presets = dynamic_cast<IListener*>(listener))
            presets->OnFavoritesChanged(changed);
}

void PresetsResultList::SetFavoriteByPreset(const std::string& inName, const std::string& inType,
                                            const std::string& inSubtype, bool inValue)
{
    for (SBrowserRow& row : mRows)
    {
        if (row.name != inName)
            continue;
        bool matches = false;
        if (!inSubtype.empty())
        {
            const size_t at = row.typeText.find("> ");
            matches = (at == std::string::npos ? row.typeText : row.typeText.substr(at + 2)) == inSubtype;
        }
        else
        {
            const size_t at = row.typeText.find(" >");
            matches = (at == std::string::npos ? row.typeText : row.typeText.substr(0, at)) == inType;
        }
        if (matches)
        {
            row.isFavorite = inValue;
            repaint();
            return;
        }
    }
}

PresetsResultList::SelectionTagsInfo PresetsResultList::GetSelectionTagsInfo(const std::vector<int>& inRows) const
{
    SelectionTagsInfo info;
    PresetBrowserModel* model = Model();
    if (model == nullptr)
        return info;
    for (int row : inRows)
    {
        if (row < 0 || static_cast<size_t>(row) >= model->mResultRows.size())
            continue;
        const ResultRow& result = model->mResultRows[static_cast<size_t>(row)];
        if (result.mId.mName.empty() || result.mId.mBank.empty())
            continue;
        info.paths.push_back(result.mFilePath);
        for (std::string& tag : model->GetTagsOfPreset(result.mFilePath))
            info.tags.insert(std::move(tag));
    }
    return info;
}

bool PresetsResultList::ToggleTag(const PresetBrowserModel::TagInfo& inTag, const SelectionTagsInfo& inInfo)
{
    if (inInfo.paths.empty())
        return false;
    PresetBrowserController* browser = BrowserController();
    auto* tags = browser != nullptr ? dynamic_cast<TagsController*>(browser->GetTagsSide()) : nullptr;
    // The files as they are on disk, extension included.
    std::string text = "Preset ";
    for (size_t i = 0; i < inInfo.paths.size(); ++i)
        text += (i > 0 ? ", " : "") + PathRules::Filename(inInfo.paths[i]);
    const bool remove = inInfo.tags.count(inTag.mName) > 0;
    if (tags != nullptr)
    {
        if (remove)
            tags->RemovePresetsFromTag(inInfo.paths, inTag.mName);
        else
            tags->AddPresetsToTag(inInfo.paths, inTag.mName);
    }
    text += std::string(" ") + (remove ? "removed from" : "added to") + " tag " + inTag.mName;
    if (browser != nullptr)
        browser->Announce(text);
    return true;
}

void PresetsResultList::ToggleTagAtIndex(int inIndex, const SelectionTagsInfo& inInfo)
{
    PresetBrowserModel* model = Model();
    if (model == nullptr || inIndex < 0)
        return;
    const std::vector<PresetBrowserModel::TagInfo> tags = model->GetTagInfos(false);
    if (static_cast<size_t>(inIndex) < tags.size())
        ToggleTag(tags[static_cast<size_t>(inIndex)], inInfo);
}

//--- Context menu and deletion ---------------------------------------------------------------------

PresetDataId PresetsResultList::GetPresetId(int inRow) const
{
    PresetBrowserModel* model = Model();
    if (model == nullptr || inRow < 0 || static_cast<size_t>(inRow) >= model->mResultRows.size())
        return {};
    return model->mResultRows[static_cast<size_t>(inRow)].mId;
}

void PresetsResultList::HandleRightClick(const juce::MouseEvent& inEvent)
{
    const int count = GetNumRows();
    if (count <= 0)
        return;
    // The row the base list's click takes; below the last row it is no row (one past the end).
    const int row = ClampedRowAt(inEvent.y);
    const bool onRow = row < count;
    const bool keptMultipleSelection = GetSelection().size() > 1;
    std::vector<int> targets = keptMultipleSelection ? GetSelection() : std::vector<int>{row};
    bool keptSelection = keptMultipleSelection;
    if (onRow && !mRows[static_cast<size_t>(row)].name.empty() && !IsSelected(row))
    {
        BaseMouseUp(inEvent, false);
        targets = GetSelection();
        keptSelection = false;
    }
    const SelectionTagsInfo info = GetSelectionTagsInfo(targets);
    if (info.paths.empty())
        return;
    PresetBrowserController* browser = BrowserController();
    PresetBrowserModel* model = Model();
    IPresetManager* manager = mController != nullptr ? mController->GetPresetManager() : nullptr;

    juce::PopupMenu menu;
    const bool soundDesign = manager != nullptr && manager->IsSoundDesignMode();
    const bool visibleFactory = std::any_of(targets.begin(), targets.end(),
                                            [&](int inRow)
                                            {
                                                const PresetDataId id = GetPresetId(inRow);
                                                return id.mFactory && id.mHidden == 0;
                                            });
    if (mDeleteEnabled && (soundDesign || !visibleFactory))
    {
        menu.addItem(kDeleteId, "Delete Preset");
        menu.addSeparator();
    }
    menu.addItem(kTagsTitleId, "Tags...", false);
    const std::vector<PresetBrowserModel::TagInfo> tags =
        model != nullptr ? model->GetTagInfos(false) : std::vector<PresetBrowserModel::TagInfo>{};
    for (size_t i = 0; i < tags.size(); ++i)
    {
        const bool ticked = info.tags.count(tags[i].mName) > 0;
        juce::PopupMenu::Item item(ToJuceText(tags[i].mDisplayName));
        item.setID(kFirstTagId + static_cast<int>(i)).setEnabled(true).setTicked(ticked);
        try
        {
            item.setImage(std::make_unique<juce::DrawableImage>(TagsController::CreateTagIcon(tags[i].mColor, ticked)));
        }
        catch (const std::exception&)
        {
            // A malformed stored colour leaves the item without its icon.
        }
        menu.addItem(std::move(item));
    }
    std::vector<std::string> playlists;
    if (mPlaylistsEnabled)
    {
        juce::PopupMenu sub;
        if (model != nullptr)
            playlists = model->GetPlaylistNames("13");
        for (size_t i = 0; i < playlists.size(); ++i)
            sub.addItem(kFirstPlaylistId + static_cast<int>(i), ToJuceText(playlists[i]));
        if (!playlists.empty())
            sub.addSeparator();
        sub.addItem(kNewPlaylistId, "+ New Playlist");
        menu.addSubMenu("Add To Playlist", sub);
    }
    if (browser != nullptr)
    {
        BrowserContextMenus& side = GetContextMenus(*browser);
        MenuEntryNode extra =
            side.GetResultListSubMenu(keptSelection ? std::nullopt : std::optional<int>(row), keptSelection ? 0 : row);
        if (extra.mMenu.containsAnyActiveItems())
            menu.addSubMenu(ToJuceText(extra.mLabel), extra.mMenu);
        MenuEntryNode banks = side.GetBanksSubMenu(info.paths, mMessagePopup, mTextInputPopup);
        if (!banks.mSubMenus.empty())
            menu.addSeparator();
        for (auto& [title, bank] : banks.mSubMenus)
            if (bank.containsAnyActiveItems())
                menu.addSubMenu(ToJuceText(title), bank);
    }

    juce::Component::SafePointer<PresetsResultList> self(this);
    const int lastTagId = kFirstTagId + static_cast<int>(tags.size()) - 1;
    PickFromMenu(std::move(menu), juce::PopupMenu::Options().withTargetComponent(this).withMousePosition(),
                 [self, info, lastTagId, playlists](int inResult)
                 {
                     if (self == nullptr)
                         return;
                     if (inResult >= kFirstTagId && inResult <= lastTagId)
                         self->ToggleTagAtIndex(inResult - kFirstTagId, info);
                     else if (inResult == kDeleteId)
                         self->AskToDeletePresets(info.paths);
                     else if (inResult == kNewPlaylistId)
                         self->mCreateNewPlaylist();
                     else if (inResult >= kFirstPlaylistId &&
                              static_cast<size_t>(inResult - kFirstPlaylistId) < playlists.size())
                         if (PresetBrowserController* browser = self->BrowserController())
                             if (auto* side = dynamic_cast<PlaylistController*>(browser->GetPlaylistController()))
                                 side->AddPresetsToPlaylist(
                                     info.paths, playlists[static_cast<size_t>(inResult - kFirstPlaylistId)]);
                 });
}

void PresetsResultList::AskToDeletePresets(const std::vector<std::string>& inPaths)
{
    if (mMessagePopup == nullptr || inPaths.empty())
        return;
    // A library that cannot be written says so in the popup, and nothing is asked.
    if (PresetBrowserController* browser = BrowserController();
        browser != nullptr && browser->RefuseWrite(PresetBrowserController::kPresetDeletionRefused))
        return;
    const size_t n = inPaths.size();
    const std::string plural = n > 1 ? "s" : "";
    mMessagePopup->SetPopupType(IMessagePopup::kDeleteKind);
    if (mMessagePopup->mTitle != nullptr)
        mMessagePopup->mTitle->SetText("Delete Preset" + plural);
    mMessagePopup->SetMessage("Are you sure you want to delete " + std::to_string(n) + " preset" + plural + "?");
    // The question names these presets: "Ok" deletes them, whatever is selected by then.
    juce::Component::SafePointer<PresetsResultList> self(this);
    mMessagePopup->SetButton(
        0, "Ok",
        [self, inPaths]
        {
            PresetBrowserController* browser = self != nullptr ? self->BrowserController() : nullptr;
            if (browser == nullptr)
                return true;
            ShowErrorAfterTheQuestion(
                [self]() -> IMessagePopup* { return self != nullptr ? self->mMessagePopup : nullptr; },
                PresetBrowserController::DescribeUndeletedPresets(browser->DeletePresetPaths(inPaths)));
            return true;
        },
        true, true);
    mMessagePopup->SetButton(
        1, "Cancel", [] { return true; }, true, true);
    mMessagePopup->Show();
}

//--- Drags -----------------------------------------------------------------------------------------

void PresetsResultList::StartPresetDrag(juce::DragAndDropContainer& ioContainer, const juce::Image& inImage,
                                        juce::Point<int>& ioOffset)
{
    const std::vector<int>& rows = GetDraggedRows();
    if (rows.empty() || GetCellText(rows.front(), 0).empty())
        return;
    juce::Point<int> offset = ioOffset;
    juce::ScaledImage image(inImage);
    ioContainer.startDragging(juce::var(GetDragDescription()), this, image, false, &offset);
    mStartDraggingPresetList(static_cast<int>(rows.size()));
    if (rows.size() == 1 && rows.front() < GetNumRows())
    {
        mStartDraggingPreset();
        mStartDraggingPresetRestricted();
    }
}

std::string PresetsResultList::GetDraggedPresetPath()
{
    PresetBrowserModel* model = Model();
    const std::vector<int>& rows = GetDraggedRows();
    if (model == nullptr || rows.empty() || rows.front() < 0 ||
        static_cast<size_t>(rows.front()) >= model->mResultRows.size())
        return {};
    const ResultRow& result = model->mResultRows[static_cast<size_t>(rows.front())];
    return !result.mFilePath.empty() ? result.mFilePath : model->FindPresetFilePath(result.mId, result.mId.mFactory);
}

std::vector<DraggedPreset> PresetsResultList::GetDraggedPresets()
{
    std::vector<DraggedPreset> presets;
    PresetBrowserModel* model = Model();
    IPresetManager* manager = mController != nullptr ? mController->GetPresetManager() : nullptr;
    if (model == nullptr || manager == nullptr)
        return presets;
    for (int row : GetDraggedRows())
    {
        if (row < 0 || static_cast<size_t>(row) >= model->mResultRows.size())
            continue;
        const ResultRow& result = model->mResultRows[static_cast<size_t>(row)];
        if (result.mId.mName.empty() || result.mId.mBank.empty())
            continue;
        DraggedPreset preset;
        preset.path =
            !result.mFilePath.empty() ? result.mFilePath : model->FindPresetFilePath(result.mId, result.mId.mFactory);
        if (!manager->ReadPresetFile(preset.path, preset.data, 1))
        {
            VLOG("internal", CLog::kError, "Preset " + preset.path + " could not be read");
            continue;
        }
        presets.push_back(std::move(preset));
    }
    return presets;
}

void PresetsResultList::OpenRecommendation()
{
    if (IsDragging())
        return;
    mOpenRecommendation();
    ZoomableComponent* container = GetScrollContainer();
    if (GetSelection().empty() || container == nullptr)
        return;
    const int row = GetSelection().front();
    const int y = row >= 0 && row < GetNumRows() ? row * GetRowHeight() : 0;
    auto& viewport = container->GetViewport();
    viewport.setViewPosition(viewport.getViewPositionX(), y);
}

//--- Header ----------------------------------------------------------------------------------------

PresetsResultListHeader::PresetsResultListHeader(const std::string& inName, const SResultListInfos& inInfos)
    : ResultListHeader(inName, inInfos)
{
    mDisplayTitle = false;
    mHeaderColor = inInfos.mTextColorGrey;
    RegisterSignal("NumSelectedText", e_void_string, &mNumSelectedText);
    RegisterSignal("NumSelectedShowResultsText", e_void_string, &mNumSelectedShowResultsText);
}

void PresetsResultListHeader::SetTwoColumns(bool inTwoColumns)
{
    mTwoColumns = inTwoColumns;
    struct Spec
    {
        std::vector<std::string> mChoices;
        ColumnSpec mLayout;
    };
    const std::vector<Spec> specs =
        inTwoColumns ? std::vector<Spec>{{{"NAME"}, {0.61f, 0.07f, 33}}, {{"TYPE"}, {0.42f, 0.08f, 34}}}
                     : std::vector<Spec>{{{"NAME"}, {0.36f, 0.067f, 33}},
                                         {{"TYPE"}, {0.3f, 0.021f, 33}},
                                         {{"DESIGNER", "BANK"}, {0.3f, 0.046f, 33}}};
    std::vector<ColumnSpec> layout;
    for (const Spec& spec : specs)
        layout.push_back(spec.mLayout);
    ApplyColumns(mColumns, layout);
    for (size_t i = 0; i < specs.size(); ++i)
    {
        mColumns[i].mOptions = specs[i].mChoices;
        mColumns[i].mSelectedOption = 0;
        mColumns[i].mLabel = specs[i].mChoices.front();
    }
}

void PresetsResultListHeader::UpdateAfterChildrenLoading()
{
    ResultListHeader::UpdateAfterChildrenLoading();
    const std::string name = getName().toStdString();
    mFavoritesButton = dynamic_cast<Button*>(GetChild(name + " Favorites Button", true));
    if (mFavoritesButton == nullptr)
        throw CException("PRL component is missing : PRL Header Favorites Button", "UpdateAfterChildrenLoading", 77);
    mFavoritesButton->AddListener(static_cast<ISmartComponentListener*>(this));
    mFeaturedButton = dynamic_cast<Button*>(GetChild(name + " Featured Button", true));
    if (mFeaturedButton == nullptr)
        throw CException("PRL component is missing : PRL Header Featured Button", "UpdateAfterChildrenLoading", 83);
    mFeaturedButton->AddListener(static_cast<ISmartComponentListener*>(this));
    LayoutFilterButtons();
    mRandomButton = dynamic_cast<Button*>(GetChild(name + " Random", true));
}

void PresetsResultListHeader::LayoutChildren()
{
    ResultListHeader::LayoutChildren();
    LayoutFilterButtons();
}

void PresetsResultListHeader::LayoutFilterButtons()
{
    if (mColumns.empty())
        return;
    const int margin = Truncate(static_cast<float>(getWidth()) * mPaddingX);
    const SResultListColumn& first = mColumns.front();
    if (mFeaturedButton != nullptr)
        mFeaturedButton->setTopLeftPosition(margin + first.mWidth - mFeaturedButton->getWidth() / 2 -
                                                Truncate(GetScale() * static_cast<float>(mFeaturedOffset)),
                                            mFeaturedButton->getY());
    if (mFavoritesButton != nullptr)
        mFavoritesButton->setTopLeftPosition(margin + (first.mTextX - first.mX) / 2 - mFavoritesButton->getWidth() / 2,
                                             mFavoritesButton->getY());
}

void PresetsResultListHeader::onSmartComponentClicked(DeclarativeUI::SmartComponent* inChild,
                                                      const juce::MouseEvent& inEvent)
{
    const auto tell = [&](auto inCall)
    {
        for (ResultListHeader::IListener* listener : std::set<ResultListHeader::IListener*>(mListeners))
            if (auto* presets = dynamic_cast<IListener*>(listener))
                inCall(*presets);
    };
    if (inChild != nullptr && inChild == mFavoritesButton)
    {
        const bool on = mFavoritesButton->IsToggled();
        tell([on](IListener& inListener) { inListener.OnFavoritesToggled(on, true); });
        return;
    }
    if (inChild != nullptr && inChild == mFeaturedButton)
    {
        const bool on = mFeaturedButton->IsToggled();
        tell([on](IListener& inListener) { inListener.OnFeaturedToggled(on, true); });
        return;
    }
    ResultListHeader::onSmartComponentClicked(inChild, inEvent);
}

int PresetsResultListHeader::ChooseThirdColumn(int inChoice)
{
    SResultListColumn& third = mColumns[2];
    const int choice = inChoice >= 0 && static_cast<size_t>(inChoice) < third.mOptions.size() ? inChoice : 0;
    third.mSelectedOption = static_cast<uint64_t>(choice);
    if (!third.mOptions.empty())
        third.mLabel = third.mOptions[static_cast<size_t>(choice)];
    return choice;
}

void PresetsResultListHeader::RestoreChoices(int inThirdChoice, std::optional<bool> inFavorites, bool inFeatured)
{
    const auto tell = [&](auto inCall)
    {
        for (ResultListHeader::IListener* listener : std::set<ResultListHeader::IListener*>(mListeners))
            inCall(*listener);
    };
    if (mColumns.size() > 2)
    {
        const int choice = ChooseThirdColumn(inThirdChoice);
        tell([choice](ResultListHeader::IListener& inListener) { inListener.OnColumnChosen(2, choice, false); });
    }
    const auto presets = [&](auto inCall)
    {
        tell(
            [&](ResultListHeader::IListener& inListener)
            {
                if (auto* listener = dynamic_cast<IListener*>(&inListener))
                    inCall(*listener);
            });
    };
    if (mFavoritesButton != nullptr && inFavorites.has_value())
    {
        const bool favorites = *inFavorites;
        mFavoritesButton->SetToggled(favorites);
        presets([favorites](IListener& inListener) { inListener.OnFavoritesToggled(favorites, false); });
    }
    if (mFeaturedButton != nullptr)
    {
        mFeaturedButton->SetToggled(inFeatured);
        presets([inFeatured](IListener& inListener) { inListener.OnFeaturedToggled(inFeatured, false); });
    }
    repaint();
}

void PresetsResultListHeader::SetCounts(int inSelectedCount, int inPresetCount)
{
    std::string text = std::to_string(inPresetCount) + " preset";
    if (inPresetCount >= 2)
        text += "s";
    else if (inSelectedCount >= 2)
        text += " ( " + std::to_string(inSelectedCount) + " selected )";
    mCountText = text;
    mNumSelectedText(mCountText);
    mNumSelectedShowResultsText("Show results (" + std::to_string(inPresetCount) + ")");
    repaint();
}

void PresetsResultListHeader::ShowLoading()
{
    mCountText = "Loading presets...";
    mNumSelectedText(mCountText);
    repaint();
}

void PresetsResultListHeader::ResetColumns(int inThirdChoice)
{
    const size_t needed = mTwoColumns ? 2 : 3;
    if (mColumns.size() < needed)
        throw std::out_of_range("PresetsResultListHeader::ResetColumns: missing columns");
    for (size_t c = 0; c < 2; ++c)
    {
        mColumns[c].mSelectedOption = 0;
        if (!mColumns[c].mOptions.empty())
            mColumns[c].mLabel = mColumns[c].mOptions.front();
        if (mColumns[c].mSortButton != nullptr)
            mColumns[c].mSortButton->SetToggled(false);
    }
    if (inThirdChoice != -1 && mColumns.size() > 2)
    {
        ChooseThirdColumn(inThirdChoice);
        for (ResultListHeader::IListener* listener : std::set<ResultListHeader::IListener*>(mListeners))
            listener->OnColumnChosen(2, inThirdChoice, false);
    }
    if (!mTwoColumns && mColumns[2].mSortButton != nullptr)
        mColumns[2].mSortButton->SetToggled(false);
    SelectColumn(0);
}

//--- The browser's list and header -----------------------------------------------------------------

int PresetBrowserResultList::GetMainSelectedRow() const
{
    PresetBrowserModel* model = Model();
    IPresetManager* manager = mController != nullptr ? mController->GetPresetManager() : nullptr;
    if (!mCurrentPresetMode || model == nullptr || manager == nullptr)
        return -1;
    const std::string key = model->GetPresetKeyFromPath(model->mCurrentPresetPath);
    if (key.empty())
        return -1;
    for (size_t i = 0; i < model->mResultRows.size(); ++i)
        if (std::to_string(model->mResultRows[i].mPresetKey) == key)
            return static_cast<int>(i);
    return -1;
}

void PresetBrowserResultList::TakeFocus()
{
    setVisible(true);
    // A page not on screen (a bank picked by the toolbar) has no focus to give.
    if (isShowing())
        grabKeyboardFocus();
}

std::unique_ptr<PresetBrowserResultList> PresetBrowserResultList::Create(const rapidxml::xml_node<>& inNode,
                                                                         const std::string& inName,
                                                                         IPresetManager& ioManager,
                                                                         DeclarativeUI::SShared& ioShared)
{
    const SResultListInfos infos = SResultListInfos::FromXml(inNode, inName, ioShared);
    const WidgetAttributeReader reader(inNode, ioShared);
    ColumnsToDisplay columns = ThreeColumns;
    if (reader.Flag("display-only-preset-name", false))
        columns = NameOnly;
    else if (reader.Flag("display-only-two-columns", false))
        columns = TwoColumns;
    PresetBrowserController* browser = ioManager.GetPresetBrowserController();
    if (browser == nullptr)
        throw std::runtime_error("The preset Browser Controller hasn't been created yet");
    auto list =
        std::make_unique<PresetBrowserResultList>(inName, std::make_unique<PresetsResultListController>(browser), infos,
                                                  columns, juce::Colour(0xFFFFFFFFu), std::string());
    list->mCurrentPresetMode = ioManager.AreRecommendationsAvailable();
    list->mFavoriteX = reader.Integer("favorite-x", -1);
    const auto& constants = ioShared.GetDoubleConstants();
    const auto playlists = constants.find("IS_USING_PLAYLISTS");
    list->mPlaylistsEnabled = playlists == constants.end() || playlists->second == 1.0;
    list->mFeaturedOffset = reader.Integer("featured-icon-middle-offset-x", list->mFeaturedOffset);
    return list;
}

std::unique_ptr<PresetBrowserResultListHeader> PresetBrowserResultListHeader::Create(const rapidxml::xml_node<>& inNode,
                                                                                     const std::string& inName,
                                                                                     DeclarativeUI::SShared& ioShared)
{
    auto header =
        std::make_unique<PresetBrowserResultListHeader>(inName, SResultListInfos::FromXml(inNode, inName, ioShared));
    const WidgetAttributeReader reader(inNode, ioShared);
    header->SetTwoColumns(reader.Flag("display-only-two-columns", header->IsTwoColumns()));
    header->mFeaturedOffset = reader.Integer("featured-icon-middle-offset-x", header->mFeaturedOffset);
    return header;
}

} // namespace Velmora::JuceVelmoraLib
