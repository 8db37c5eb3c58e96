#pragma once

#include "jucevelmoralib/src/core/PresetBrowser/Database.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace Velmora::JuceVelmoraLib {

class ActiveFilterList;
class PresetBrowserController;
class SmartFilledController;

// What a row of filter tiles offers its controller. The tile components of the GUI half implement
// it; the controllers live in the JUCE-free half and see the tiles only through this face.
class ISmartFilledView
{
public:
    virtual ~ISmartFilledView() = default;
    virtual void SetItems(const std::vector<std::string>& inNames, bool inFirst, bool inSecond) = 0;
    virtual void UpdateTile(int inIndex) = 0;
    virtual void HighlightTile(int inIndex) = 0;
    virtual void ScrollToTile(int inIndex) = 0;
    virtual std::string GetItemImagePath(const std::string& inName) = 0;
    // The folder the view reads its tile images from, as a path to write into; empty when the view
    // names none or no resource folder holds it.
    virtual std::string GetImageFolder() const = 0;
    virtual void SetExpanded(bool inExpanded) = 0;
    virtual void SetVisible(bool inVisible) = 0;
    // False when the view or one of its ancestors refuses layout updates and the view did not ask
    // to be updated anyway.
    virtual bool AcceptsLayoutUpdates() const = 0;
    virtual void SetOnlyActiveTiles(bool inOnlyActive) = 0;
    virtual int GetTileCount() const = 0;
    virtual void ResizeToPreferredSize() = 0;
    virtual void SetController(SmartFilledController* inController) = 0;
    virtual std::string GetComponentName() const = 0;
    virtual void RemoveFromParent() = 0;
    // The bank rows colour their caption from their selection and colour attributes.
    virtual void RefreshCaptionColour() {}
    // The row of active filter chips is told which list it shows, so that its chips can remove theirs.
    virtual void SetActiveFilterList(ActiveFilterList* /*inList*/) {}
};

// What the browser view offers the filter machinery.
class IPresetBrowserView
{
public:
    virtual ~IPresetBrowserView() = default;
    // The tile row of that name, searched recursively; null when missing or not a tile row.
    virtual ISmartFilledView* FindFilterView(const std::string& inName) = 0;
    virtual void CloseFilterPanels() = 0;
    // The keep-open flag of a filter click.
    virtual void EmitFilterClicked(bool inKeepOpen) = 0;
    virtual void ShowFilterDescription(SmartFilledController* /*inController*/, float /*inCentreX*/,
                                       float /*inCentreY*/, const std::string& /*inName*/, float /*inValue*/,
                                       const std::string& /*inDescription*/, const std::string& /*inImagePath*/,
                                       bool /*inFirst*/, bool /*inSecond*/)
    {
    }
    // Whether the command modifier (Ctrl on Linux) is held now.
    virtual bool IsCommandKeyDown() const = 0;
    // The result list: whether the view has one, and making its first row selected and focused.
    virtual bool HasResultList() const = 0;
    virtual void FocusFirstResultRow() = 0;
    // The result list takes the keyboard focus, its selection kept.
    virtual void FocusResultList() = 0;
    // The stored header choices: the third column's choice and the two toggles (the favourites' only
    // when one was stored).
    virtual void ApplyHeaderPreferences(int inThirdColumn, std::optional<bool> inFavorites, bool inFeatured) = 0;
    // Back to the explore page after browsing a category.
    virtual void ShowExplorePage() = 0;

    //--- What the browser controller's steps ask of the panel.
    // Makes that one row the result list's selection (-1: none), scrolling to it when asked.
    virtual void SelectResultRow(int32_t inRow, bool inScroll) = 0;
    // Makes those rows the result list's selection again, where it is scrolled to.
    virtual void RestoreResultRows(const std::vector<int32_t>& inRows) = 0;
    // Every shown row of that name, type and subtype shows the liked state.
    virtual void MarkResultRowsLiked(const std::string& inName, const std::string& inType, const std::string& inSubtype,
                                     bool inLiked) = 0;
    virtual void ScrollResultsToTop() = 0;
    // The result list's header shows the selected rows' count and the row count again.
    virtual void RefreshResultCounts() = 0;
    // Selects the bank in the controller's bank filter, as a click on its tile does: a bank that is
    // already selected becomes unselected.
    virtual void ShowBank(const std::string& inBank, bool inFlag) = 0;
    // The editor's library and instrument pages ("OpenGuiPageLibrary", "OpenGuiPageInstrument").
    virtual void OpenLibraryPage() = 0;
    // The home panel is on screen with its home-page button on.
    virtual bool IsHomePageShown() const = 0;
    virtual void OpenInstrumentPage() = 0;
    // The home-page flag is read again and the explore page is asked for.
    virtual void RefreshVisibilityFlag() = 0;
    // After hardware browsing moved: the rows and the filter tiles show the browser's state again.
    virtual void RefreshBrowsingState() = 0;
    // The search bar is emptied; the active filter chips follow the filters.
    virtual void ClearSearchAndActiveFilters() = 0;
    // A named toggle button of the panel: clicked when it is off (false when there is none), hovered
    // or left, and whether it is on screen and on.
    virtual bool PressButtonIfOff(const std::string& inName) = 0;
    virtual void HoverButton(const std::string& inName, bool inHovered) = 0;
    virtual bool IsButtonShownAndOn(const std::string& inName) const = 0;
    // A named child (a filter panel) is on screen.
    virtual bool IsComponentShown(const std::string& inName) const = 0;
    // The "Tags List": whether the panel holds one, and its selection emptied.
    virtual bool HasTagsList() const = 0;
    virtual void ClearTagsListSelection() = 0;
    // The tag list's entry of that index becomes the current tag; nothing beyond the list.
    virtual void SelectTagsListEntry(int inIndex) = 0;
    // The search field takes the caret (the editor's search shortcut).
    virtual void StartSearchEditing() = 0;
    // The connected hardware controller's name ("" hides it), the indicator of that number and the
    // MIDI activity light.
    virtual void ShowControllerName(const std::string& inName) = 0;
    virtual void ShowHardwareIndicator(int32_t inIndicator) = 0;
    virtual void FlashMidiLed() = 0;
};

struct SmartFilledControllerSettings
{
    SmartFilledControllerSettings(std::string inTable, std::string inKeyColumn, std::string inDisplayName,
                                  std::string inAlias)
        : mTable(std::move(inTable)),
          mKeyColumn(std::move(inKeyColumn)),
          mDisplayName(std::move(inDisplayName)),
          mAlias(std::move(inAlias))
    {
    }

    // The table, column and alias texts are the program's own constants: they go into SQL as written.
    std::string mTable;
    std::string mKeyColumn;
    std::string mDisplayName;
    std::string mAlias;
    std::string mGroupColumn;
    std::string mGroupValue;
    // 0 " = ", 1 " != ", other: no operator.
    int32_t mComparison = 0;
    bool mSorted = true;
    bool mMultiSelect = false;
};

inline constexpr std::string_view kAllItemName = "All";

// The order of a names look-up's names.
enum class NamesOrder
{
    kAny,
    // As a names statement reading the presets by key meets them.
    kFirstPreset,
    // As one reading a link table by key meets them (the characteristics' links, which a names
    // statement reads first when no condition picks the presets through an index); the other
    // categories read the presets.
    kFirstLink,
};

// A statement that lists the names of a category's table (named "nm") through one look-up per name:
// whether a preset passing the joins and the WHERE text belongs to it (inMatch ties a preset to the
// name), where a names statement reads every preset that passes. inPresets is what the presets are
// read from, "Preset_Id pi" or a link table joined to it. As a set (SELECT DISTINCT, the extra columns
// in each look-up), or, with inFirstSeenKey, in the order of each name's first preset by that key.
struct NamesLookup
{
    std::string mName;  // the name's expression over "nm"
    std::string mTable; // the category's table
    std::string mPresets = "Preset_Id pi";
    std::string mMatch;
    std::string mFirstSeenKey; // empty: a set
};
SqlClause BuildNamesLookupStatement(const NamesLookup& inLookup, const std::string& inJoins, const SqlClause& inWhere,
                                    const SqlClause& inExtraColumns, const std::string& inWithPrefix);
// The FROM part of a look-up: the presets, the joins, the WHERE text and the name's condition.
std::string PresetsOfName(const NamesLookup& inLookup, const std::string& inJoins, const SqlClause& inWhere);

// One filter category of the preset browser: its names from the database, the selection, the names
// that still lead to presets, the selection's SQL condition and the tile views that show them.
// Message thread.
class SmartFilledController
{
public:
    SmartFilledController() = default;
    virtual ~SmartFilledController() = default;
    SmartFilledController(const SmartFilledController&) = delete;
    SmartFilledController& operator=(const SmartFilledController&) = delete;

    virtual void Configure(const SmartFilledControllerSettings& inSettings, PresetBrowserController* inOwner);
    // A tile about to be destroyed: it must never be called again.
    virtual void RemoveView(ISmartFilledView* inView);
    virtual void ClearViews();
    // The statement listing the category's names. The extra columns' values come before the
    // condition's in the statement.
    virtual SqlClause BuildNamesQuery(const std::string& inJoins, const SqlClause& inWhere, const std::string& inAlias,
                                      const SqlClause& inExtraColumns, const std::string& inWithPrefix);
    // The rows of the names statement (the same joins, WHERE text, extra columns and prefix)
    // through one look-up per name of the category's table, which reads a few presets of each name
    // where the names statement reads every preset that passes: much less in a large library where
    // most names lead to presets, more where few do. In an order other than kAny the names come as
    // the names statement first meets them, and there are no extra columns. Nothing when the
    // category has no such form. For the browser's own categories, whose statements these follow.
    virtual std::optional<SqlClause> BuildNamesLookup(const std::string& inJoins, const SqlClause& inWhere,
                                                      const SqlClause& inExtraColumns, const std::string& inWithPrefix,
                                                      NamesOrder inOrder);
    virtual void UpdateItems(const SqlClause& inQuery, bool inDropStaleSelection);
    // The statements UpdateItems runs for that names statement, in its order: the browser's worker
    // fetches their rows ahead in a large library.
    virtual void AppendItemQueries(const SqlClause& inQuery, std::vector<SqlClause>& ioQueries) const
    {
        ioQueries.push_back(inQuery);
    }
    virtual void SortItems(std::vector<std::string>& ioNames);
    virtual std::string GetItemImagePath(const std::string& inName);
    virtual void OnItemClicked(bool inCloseRequested);
    // The tile's text and centre in the browser view's coordinates.
    virtual void ShowItemDescription(const std::string& inTileText, float inCentreX, float inCentreY, bool inFirst,
                                     bool inSecond, float inValue);
    virtual void ClearSelection(bool inNotify) { SetSelectedItems({}, inNotify); }
    virtual void RefreshViews();
    virtual void NotifySelectionChanged();
    virtual void SetHighlightedIndex(int inIndex);
    virtual void ActivateHighlightedItem();
    virtual std::vector<int> GetActiveIndices();
    virtual std::vector<std::string> GetActiveItems();
    virtual std::vector<int> GetMatchingIndices();
    virtual int GetNextActiveIndex(int inCurrent, int inStep, bool inUnitStep);
    virtual std::string GetItemName(int inIndex);
    virtual void OnExclusiveSelection() {}
    virtual int IndexOfItem(const std::string& inName);
    // The names the controller shows now, in display order.
    virtual std::vector<std::string> GetVisibleItemNames() const { return mItems; }
    // The selection's condition; the names are bound, the keys pasted as numbers.
    virtual void BuildSelectionCondition(const std::string& inSeparator, SqlClause& outCondition, std::string& ioJoins);

    void AddView(ISmartFilledView* inView);
    void SetHomeView(ISmartFilledView* inView) { mHomeView = inView; }
    void SetExpanded(bool inExpanded);
    void SetAllOption(bool inOffersAll, bool inHidden);
    void SelectItem(const std::string& inName, bool inAdditive, bool inNotify, bool inRefreshActiveFilters);
    void SetSelectedItems(const std::vector<std::string>& inNames, bool inNotify);
    // A name typed into a view: listed last, selected, and every listed name counted as known.
    void AddSelectedItem(const std::string& inName);
    void SetMatchingNames(const std::set<std::string>& inNames);
    void ResetMatchingNames(std::vector<std::string>::const_iterator inFirst,
                            std::vector<std::string>::const_iterator inLast);
    bool IsItemActive(const std::string& inName, bool inEmptyNameAllowed) const;
    // Appends the keys of the names' rows to the condition, joined by the separator.
    void BuildKeyCondition(const std::string& inSeparator, std::string& ioCondition, std::vector<std::string> inNames);

    PresetBrowserController* GetOwner() const { return mOwner; }
    // Expires with the controller: a tile bound to it may outlive it (the browser goes before the GUI).
    std::weak_ptr<const void> GetLifetime() const noexcept { return mLifetime; }
    const std::vector<ISmartFilledView*>& GetViews() const { return mViews; }
    ISmartFilledView* GetHomeView() const { return mHomeView; }
    const std::vector<std::string>& GetItems() const { return mItems; }
    const std::set<std::string>& GetSelection() const { return mSelection; }
    const std::set<std::string>& GetMatchingNames() const { return mMatchingNames; }
    const std::map<std::string, std::string>& GetDescriptions() const { return mDescriptions; }
    const std::string& GetDisplayName() const { return mDisplayName; }
    const std::string& GetAlias() const { return mAlias; }
    int GetHighlightedIndex() const { return mHighlightedIndex; }
    bool OffersAll() const { return mOffersAll; }
    bool IsAllShown() const { return mOffersAll && !mAllHidden; }
    bool IsExpanded() const { return mExpanded; }

    bool mEnabled = true;
    bool mMatchingEnabled = true;
    bool mAllActive = false;
    bool mEmptyNameActive = true;
    bool mWrapNavigation = false;

protected:
    // The owner's database; null without an owner or before it opened one.
    Database* GetDatabase() const;
    // One statement of the items: from the rows the owner fetched ahead when it holds them, else on
    // this thread's connection; 0 without a database.
    int32_t RunQuery(const SqlClause& inQuery, RowCallback inCallback, void* ioContext) const;
    bool IsStop(const std::string& inName) const;
    // Keyboard stepping over a list of names.
    int StepOver(const std::vector<std::string>& inList, int inCurrent, int inStep, bool inUnitStep);
    // Empties the items, with "All" first when it is shown.
    void StartItems();
    void RefreshOneView(ISmartFilledView* inView, const std::vector<std::string>& inNames);

    PresetBrowserController* mOwner = nullptr;
    std::shared_ptr<const int> mLifetime = std::make_shared<const int>(0);
    std::vector<ISmartFilledView*> mViews;
    ISmartFilledView* mHomeView = nullptr;
    std::string mTable;
    std::string mKeyColumn;
    std::string mDisplayName;
    std::string mAlias;
    std::string mGroupColumn;
    std::string mGroupValue;
    int32_t mComparison = 0;
    bool mSorted = true;
    bool mMultiSelect = false;
    bool mExpanded = true;
    bool mOffersAll = false;
    bool mAllHidden = false;
    int32_t mHighlightedIndex = -1;
    bool mUseDisplayName = false;
    std::vector<std::string> mItems;
    std::set<std::string> mSelection;
    std::set<std::string> mMatchingNames;
    std::map<std::string, std::string> mDescriptions;

    friend class BrowserFilterTiles;
};

//--- Row readers of the filter controllers: (context, columns, texts, names), 0 to go on.
// Context std::map<std::string, std::string>: name -> description; a later row replaces.
int ReadFilterDescription(void* ioContext, int inColumns, char** inTexts, char** inNames);
// Context std::vector<std::string>: column 0 of rows where it is not NULL.
int ReadFilterItem(void* ioContext, int inColumns, char** inTexts, char** inNames);
// Context std::vector<std::string>: the key of a one-column row; any other row stops the statement.
int ReadFilterKey(void* ioContext, int inColumns, char** inTexts, char** inNames);

} // namespace Velmora::JuceVelmoraLib
