#pragma once

// The preset browser's result list and the header above it: one row per preset of the current
// query, hearts and featured marks, tags from the keyboard and the context menu, deletion and preset
// drags. Both are driven by the single browser controller. Message thread only.

#include "jucevelmoralib/src/core/Preset/PresetDataId.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserModel.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetDragSource.h"
#include "jucevelmoralib/src/widgets/ResultList.h"
#include "jucevelmoralib/src/widgets/dialogs/PopupsHelper.h"

#include <boost/signals2/signal.hpp>
#include <juce_gui_basics/juce_gui_basics.h>
#include <rapidxml/rapidxml.hpp>

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Velmora::JuceVelmoraLib {

class Button;
class IPresetManager;
class PresetBrowserController;

// One row of the result list.
struct SBrowserRow
{
    std::string name;
    std::string typeText;
    // The designer or the bank, as the header's third column chooses.
    std::string thirdText;
    bool isTwoPart = false;
    bool isFavorite = false;
    bool isFeatured = false;
    // False: the row cannot be selected and its clicks go to the browser controller.
    bool isLoadable = true;

    std::string Cell(int inColumn) const { return inColumn == 0 ? name : inColumn == 1 ? typeText : thirdText; }
};

// What the list reaches of the browser: the controller (not owned) and its model.
class PresetsResultListController
{
public:
    explicit PresetsResultListController(PresetBrowserController* inBrowserController);
    virtual ~PresetsResultListController() = default;
    virtual PresetBrowserModel* GetModel() const;
    PresetBrowserController* GetBrowserController() const noexcept { return mBrowserController; }
    IPresetManager* GetPresetManager() const;

private:
    PresetBrowserController* mBrowserController;
};

// The names of the list's glyphs in the icon font.
inline constexpr juce::juce_wchar kFeaturedGlyph = 0xE900;
inline constexpr juce::juce_wchar kHeartFilledGlyph = 0xEAAD;
inline constexpr juce::juce_wchar kHeartEmptyGlyph = 0xEAAC;
inline constexpr std::string_view kIconFontName = "Velmora.ttf";

class PresetsResultList : public ResultList, public SRows<SBrowserRow>, public IPresetDragSource, public PopupsHelper
{
public:
    enum ColumnsToDisplay : int
    {
        NameOnly = 0,
        TwoColumns = 1,
        ThreeColumns = 2,
    };

    class IListener : public ResultList::IListener
    {
    public:
        // The rows whose favourite flag was just set, by index, each as it is now.
        virtual void OnFavoritesChanged(const std::unordered_map<int, SBrowserRow>& inRows) = 0;
    };

    struct SelectionTagsInfo
    {
        std::set<std::string> tags;
        std::vector<std::string> paths;
    };

    PresetsResultList(const std::string& inName, std::unique_ptr<PresetsResultListController>&& inController,
                      const SResultListInfos& inInfos, ColumnsToDisplay inColumns, const juce::Colour& inAccent,
                      const std::string& inText);
    ~PresetsResultList() override;

    //--- ISRows.
    int GetNumRows() const override { return SRows::GetNumRows(); }
    std::string GetCellText(int inRow, int inColumn) const override { return SRows::GetCellText(inRow, inColumn); }
    void OnRowsChanged() override { RefreshRows(); }

    //--- Toolkit, component and list hooks.
    void mouseUp(const juce::MouseEvent& inEvent) override;
    bool keyPressed(const juce::KeyPress& inKey) override;
    void focusGained(FocusChangeType inCause) override;
    void InitAfterAllGUILoaded(DeclarativeUI::SShared& ioShared) override;
    void PaintBackground(juce::Graphics& ioGraphics) override;
    void HandleRowCommand(int inCommand, int inRow, int inX, const juce::ModifierKeys& inMods) override;
    bool IsRowClickable(int inRow) const override { return CanSelectRow(inRow); }
    void UpdateAccessibleTitle(const std::string& inPrefix, bool inForce) override;
    int GetColumnTextWidth(int inColumn) const override;
    void StartRowDrag(juce::DragAndDropContainer& ioContainer, const juce::Image& inImage,
                      juce::Point<int>& ioOffset) override
    {
        StartPresetDrag(ioContainer, inImage, ioOffset);
    }

    //--- Its own operations.
    bool CanSelectRow(int inRow) const;
    virtual void RefreshRows();
    // What a drag of this list carries; the drag-source answers below are these.
    virtual int GetNumDraggedRows() { return static_cast<int>(GetDraggedRows().size()); }
    std::vector<DraggedPreset> GetDraggedPresets() override;
    std::string GetDraggedPresetPath() override;
    virtual const char* GetDragDescription() const { return kRowPresetDrag.data(); }
    // The current preset's row; -1 here.
    virtual int GetMainSelectedRow() const { return -1; }
    virtual SelectionTagsInfo GetSelectionTagsInfo(const std::vector<int>& inRows) const;
    virtual PresetDataId GetPresetId(int inRow) const;
    virtual void HandleRightClick(const juce::MouseEvent& inEvent);
    virtual void SetRowsFavorite(const std::vector<int>& inRows, bool inValue);

    //--- IPresetDragSource.
    int GetDraggedPresetCount() override { return GetNumDraggedRows(); }

    // Starts a drag of the selected rows, unless the first one has no name.
    void StartPresetDrag(juce::DragAndDropContainer& ioContainer, const juce::Image& inImage,
                         juce::Point<int>& ioOffset);

    void SetFavoriteByPreset(const std::string& inName, const std::string& inType, const std::string& inSubtype,
                             bool inValue);
    bool ToggleTag(const PresetBrowserModel::TagInfo& inTag, const SelectionTagsInfo& inInfo);
    void ToggleTagAtIndex(int inIndex, const SelectionTagsInfo& inInfo);
    void UpdatePresetCount();
    void OpenRecommendation();
    // The delete question for the presets of these paths; "Ok" deletes exactly those.
    void AskToDeletePresets(const std::vector<std::string>& inPaths);

    // The rows, replaced as a whole by the browser; RefreshRows follows.
    void SetRows(std::vector<SBrowserRow> inRows);
    const std::vector<SBrowserRow>& GetRows() const noexcept { return mRows; }
    std::vector<SBrowserRow>& GetMutableRows() noexcept { return mRows; }
    PresetsResultListController* GetController() const noexcept { return mController.get(); }
    ColumnsToDisplay GetColumnsToDisplay() const noexcept { return mColumnsToDisplay; }

    // Horizontal zones and boxes of a row's glyphs, in pixels.
    int GetHeartCentreX() const;
    bool IsInHeartZone(int inX) const;
    juce::Rectangle<int> GetHeartBox(int inRow) const;
    juce::Rectangle<int> GetFeaturedBox(int inRow) const;

    bool mPlaylistsEnabled = true;
    int mFeaturedOffset = 40;
    int mFavoriteX = -1;
    bool mCurrentPresetMode = false;
    using ResultList::mDeleteEnabled;

protected:
    PresetBrowserController* BrowserController() const;
    PresetBrowserModel* Model() const;
    // The base mouse-up with the keep-selection flag set as given, restored afterwards.
    void BaseMouseUp(const juce::MouseEvent& inEvent, bool inKeepSelection);
    // The tag the tags side browses, when it is one of the tag list ("Liked", the liked presets'
    // page, is none).
    std::optional<PresetBrowserModel::TagInfo> GetCurrentTag() const;

    std::unique_ptr<PresetsResultListController> mController;
    ColumnsToDisplay mColumnsToDisplay;

    boost::signals2::signal<void()> mStartDraggingPreset;
    boost::signals2::signal<void()> mStartDraggingPresetRestricted;
    boost::signals2::signal<void(int)> mStartDraggingPresetList;
    boost::signals2::signal<void()> mPresetDropped;
    boost::signals2::signal<void()> mOpenRecommendation;
    boost::signals2::signal<void()> mEscapePressed;
    boost::signals2::signal<void()> mCreateNewPlaylist;
    boost::signals2::signal<void(const std::string&)> mNbPresetsChanged;
};

class PresetsResultListHeader : public ResultListHeader
{
public:
    class IListener : public ResultListHeader::IListener
    {
    public:
        virtual void OnFavoritesToggled(bool inOn, bool inFromUser) = 0;
        virtual void OnFeaturedToggled(bool inOn, bool inFromUser) = 0;
    };

    PresetsResultListHeader(const std::string& inName, const SResultListInfos& inInfos);

    void UpdateAfterChildrenLoading() override;
    void LayoutChildren() override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* inChild, const juce::MouseEvent& inEvent) override;

    void SetTwoColumns(bool inTwoColumns);
    bool IsTwoColumns() const noexcept { return mTwoColumns; }
    void SetCounts(int inSelectedCount, int inPresetCount);
    // Instead of the counts while the library is still being opened: nothing is counted yet.
    void ShowLoading();
    void ResetColumns(int inThirdChoice);
    // Stored choices: the third column's (0 when outside its options) and the two toggles, the
    // favourites' left as it is when none was stored; the listeners are told, as not from the user.
    void RestoreChoices(int inThirdChoice, std::optional<bool> inFavorites, bool inFeatured);
    void LayoutFilterButtons();
    const std::string& GetCountText() const noexcept { return mCountText; }
    Button* GetFavoritesButton() const noexcept { return mFavoritesButton; }
    Button* GetFeaturedButton() const noexcept { return mFeaturedButton; }
    Button* GetRandomButton() const noexcept { return mRandomButton; }

    int mFeaturedOffset = 40;

private:
    // The third column shows the choice, 0 when outside its options; the choice shown.
    int ChooseThirdColumn(int inChoice);

    bool mTwoColumns = false;
    Button* mFavoritesButton = nullptr;
    Button* mFeaturedButton = nullptr;
    Button* mRandomButton = nullptr;
    std::string mCountText;
    boost::signals2::signal<void(const std::string&)> mNumSelectedText;
    boost::signals2::signal<void(const std::string&)> mNumSelectedShowResultsText;
};

// The browser's own list: it knows the current preset's row when the current-preset mode is on.
class PresetBrowserResultList : public PresetsResultList
{
public:
    using PresetsResultList::PresetsResultList;
    int GetMainSelectedRow() const override;
    virtual void TakeFocus();

    // "presetbrowserresultlist"; throws std::runtime_error without a browser controller.
    static std::unique_ptr<PresetBrowserResultList> Create(const rapidxml::xml_node<>& inNode,
                                                           const std::string& inName, IPresetManager& ioManager,
                                                           DeclarativeUI::SShared& ioShared);
};

class PresetBrowserResultListHeader : public PresetsResultListHeader
{
public:
    using PresetsResultListHeader::PresetsResultListHeader;
    // "presetbrowserresultlistheader".
    static std::unique_ptr<PresetBrowserResultListHeader> Create(const rapidxml::xml_node<>& inNode,
                                                                 const std::string& inName,
                                                                 DeclarativeUI::SShared& ioShared);
};

} // namespace Velmora::JuceVelmoraLib
