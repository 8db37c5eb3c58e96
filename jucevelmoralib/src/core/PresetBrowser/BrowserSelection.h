#pragma once

// The browser's current preset and the selected result row: which row is current and which is
// selected (pending), how a step moves the selection (the encoder's fractions carried over, rows of
// key 0 passed over, the played playlist's entries instead while one plays), how a row becomes a load
// request, how the loaded preset comes back as current, and what the view is told of it. It works
// on the browser's model and through the browser's public operations, so that a product's
// overrides of them still apply. Message thread.

#include "jucevelmoralib/src/core/Preset/PresetDataId.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserValues.h"

#include <cstdint>
#include <string>

namespace Velmora::JuceVelmoraLib {

class BrowserPlaylistStepping;
class PresetBrowserController;

class BrowserSelection
{
public:
    using BrowseStep = PresetBrowserValues::BrowseStep;

    // The accumulator is the encoder's, which the hardware's menu walk shares.
    BrowserSelection(PresetBrowserController& inBrowser, float& ioAccumulator,
                     BrowserPlaylistStepping& inPlaylist) noexcept
        : mBrowser(inBrowser), mBrowseAccumulator(ioAccumulator), mPlaylist(inPlaylist)
    {
    }
    BrowserSelection(const BrowserSelection&) = delete;
    BrowserSelection& operator=(const BrowserSelection&) = delete;

    // Adds the fraction to the accumulator; a sum of 0.55 or more on either side is one more whole
    // step, taken out of it. The whole steps of the move.
    static int32_t AccumulateStep(const BrowseStep& inStep, float& ioAccumulator);
    // A position moved by the steps inside [0, count), wrapping at both ends; 0 for a count of 0.
    static int32_t WrapIndex(int64_t inPosition, int32_t inCount);

    //--- The current preset among the results.
    int32_t GetResultCount() const;
    // -1 without a current row.
    int32_t GetCurrentResultRow() const;
    std::string GetCurrentPresetName() const;
    // Empty while the current row is none of the results.
    PresetDataId GetCurrentPresetRecord() const;
    // -1 without a selected row apart from the current one.
    int32_t GetPendingRow() const;
    // Makes the row current and has its file loaded into the main slot; false for a row outside the
    // results or without a file.
    bool LoadResult(int32_t inRow);
    // With results, the first row is selected and loaded; while a playlist plays its selected entry instead.
    void SelectFirstResultAndLoad();
    // A preset was loaded into the slot (0: the whole preset): the current preset follows the preset
    // manager's when it is among the results.
    void NotifyPresetLoaded(int32_t inSlot);
    // Makes the first row of that path current; otherwise resets the current preset and answers false.
    bool SelectResultByPath(const std::string& inPath);
    // After a list: the loaded preset becomes current when none is and the list holds its file.
    void BindLoadedPresetIfNoneCurrent();

    //--- The selection and its moves.
    // The identity of the row then selected.
    PresetDataId MoveSelection(const BrowseStep& inStep);
    PresetDataId GetSelectedPresetId() const;
    void LoadSelectedResult();
    void MoveSelectionAndLoad(const BrowseStep& inStep);
    void SelectFirstResultIfNoneCurrent();
    // Loads the first row, leaving the editor's page as it is (the browser's mKeepEditorPage, which
    // the browser's own load of the selection reads).
    void LoadFirstResult();
    // Selects that preset's result row, as a hardware step does.
    void SelectResult(const PresetDataId& inId);
    // Make a row current and select it in the view, loading nothing. The current row afterwards; -1
    // when nothing changed or a playlist entry was stepped.
    int32_t SelectNextPreset(bool inWrap);
    int32_t SelectPreviousPreset(bool inWrap);

private:
    PresetBrowserController& mBrowser;
    float& mBrowseAccumulator;
    BrowserPlaylistStepping& mPlaylist;
};

} // namespace Velmora::JuceVelmoraLib
