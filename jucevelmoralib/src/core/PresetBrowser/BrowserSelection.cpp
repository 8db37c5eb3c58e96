#include "jucevelmoralib/src/core/PresetBrowser/BrowserSelection.h"

#include "basictools/CLog.h"
#include "basictools/CTiming.h"
#include "jucevelmoralib/src/core/Preset/IPresetManager.h"
#include "jucevelmoralib/src/core/PresetBrowser/BrowserPlaylistStepping.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserModel.h"

#include <algorithm>
#include <exception>
#include <optional>

namespace Velmora::JuceVelmoraLib {

namespace {

// An encoder half-way between two detents must not move; 0.55 leaves a margin either side.
constexpr float kStepThreshold = 0.55f;

} // namespace

int32_t BrowserSelection::AccumulateStep(const BrowseStep& inStep, float& ioAccumulator)
{
    int32_t steps = inStep.mSteps;
    ioAccumulator += inStep.mFraction;
    if (ioAccumulator >= kStepThreshold)
    {
        ++steps;
        ioAccumulator -= 1.0f;
    }
    else if (ioAccumulator <= -kStepThreshold)
    {
        --steps;
        ioAccumulator += 1.0f;
    }
    return steps;
}

int32_t BrowserSelection::WrapIndex(int64_t inPosition, int32_t inCount)
{
    if (inCount <= 0)
        return 0;
    return static_cast<int32_t>(((inPosition % inCount) + inCount) % inCount);
}

int32_t BrowserSelection::GetResultCount() const
{
    const PresetBrowserModel* model = mBrowser.GetModel();
    return model != nullptr ? static_cast<int32_t>(model->mResultRows.size()) : 0;
}

int32_t BrowserSelection::GetCurrentResultRow() const
{
    const PresetBrowserModel* model = mBrowser.GetModel();
    return model != nullptr ? model->mCurrentRow : -1;
}

std::string BrowserSelection::GetCurrentPresetName() const
{
    const PresetBrowserModel* model = mBrowser.GetModel();
    return model != nullptr ? model->mCurrentPreset.mName : std::string();
}

PresetDataId BrowserSelection::GetCurrentPresetRecord() const
{
    const PresetBrowserModel* model = mBrowser.GetModel();
    if (model == nullptr || model->mCurrentRow < 0 ||
        static_cast<size_t>(model->mCurrentRow) >= model->mResultRows.size())
        return PresetDataId();
    return model->mResultRows[static_cast<size_t>(model->mCurrentRow)].mId;
}

int32_t BrowserSelection::GetPendingRow() const
{
    const PresetBrowserModel* model = mBrowser.GetModel();
    return model != nullptr ? model->mPendingRow : -1;
}

bool BrowserSelection::LoadResult(int32_t inRow)
{
    PresetBrowserModel* model = mBrowser.GetModel();
    if (model == nullptr || inRow < 0 || inRow >= GetResultCount())
        return false;
    const ResultRow row = model->mResultRows[static_cast<size_t>(inRow)];
    if (row.mFilePath.empty())
        return false;
    model->SetCurrentPreset(row.mId, row.mFilePath, inRow);
    IPresetManager* presetManager = mBrowser.GetPresetManager();
    if (presetManager == nullptr)
        return false;
    presetManager->BeginBrowserLoad(0);
    // The path's request leaves no playlist entry current and calls the load hook first.
    const bool requested = mBrowser.LoadPresetFromPath(true, 0, row.mFilePath, 3, 0);
    if (mBrowser.GetPlaylistController())
        mBrowser.GetPlaylistController()->SelectEntryAt(-1, true);
    return requested;
}

void BrowserSelection::SelectFirstResultAndLoad()
{
    // A search without a result loads nothing, not even the played entry again.
    if (GetResultCount() == 0)
        return;
    if (mPlaylist.IsActive())
    {
        mBrowser.LoadSelectedResult();
        return;
    }
    mBrowser.SelectResultRow(0, true);
    mBrowser.LoadResult(0);
}

void BrowserSelection::NotifyPresetLoaded(int32_t inSlot)
{
    CTiming timing("NotifyPresetLoaded", "timing", CLog::kNotice, true);
    PresetBrowserModel* model = mBrowser.GetModel();
    IPresetManager* presetManager = mBrowser.GetPresetManager();
    if (inSlot == 0 && model != nullptr && presetManager != nullptr)
    {
        const std::string path = GetCanonicalPath(presetManager->mCurrentPresetFilePath, false);
        const PresetDataId& loaded = presetManager->mCurrentPresetId;
        const auto& rows = model->mResultRows;
        std::optional<size_t> found;
        if (loaded.GetPlaylistPreset() == 0)
            for (size_t row = 0; row < rows.size() && !found; ++row)
                if (!path.empty() && rows[row].mFilePath == path)
                    found = row;
        if (found)
            model->SetCurrentPreset(loaded, path, static_cast<int32_t>(*found));
        else
            mBrowser.ResetCurrentPreset();
    }
    mBrowser.RefreshBrowserView();
    mBrowser.RefreshToolbar();
}

bool BrowserSelection::SelectResultByPath(const std::string& inPath)
{
    if (PresetBrowserModel* model = mBrowser.GetModel())
    {
        const auto& rows = model->mResultRows;
        for (size_t row = 0; row < rows.size(); ++row)
        {
            if (rows[row].mFilePath != inPath)
                continue;
            model->SetCurrentPreset(rows[row].mId, rows[row].mFilePath, static_cast<int32_t>(row));
            mBrowser.SelectResultRow(static_cast<int32_t>(row), mBrowser.HasSelectedResultRows());
            return true;
        }
    }
    mBrowser.ResetCurrentPreset();
    return false;
}

void BrowserSelection::BindLoadedPresetIfNoneCurrent()
{
    // The preset an instance starts with is loaded before the database has listed a row, and from
    // its name rather than a file, so its report found none; once a list holds it, it is current,
    // and stepping goes to its neighbours. Without a path it is found as stepping finds presets.
    PresetBrowserModel& model = *mBrowser.GetModel();
    IPresetManager* presetManager = mBrowser.GetPresetManager();
    if (!model.mCurrentPreset.mName.empty() || presetManager == nullptr)
        return;
    const PresetDataId& loaded = presetManager->mCurrentPresetId;
    if (loaded.mName.empty() || loaded.GetPlaylistPreset() != 0)
        return;
    const std::string path = GetCanonicalPath(presetManager->mCurrentPresetFilePath, false);
    const auto& rows = model.mResultRows;
    for (size_t row = 0; row < rows.size(); ++row)
    {
        const ResultRow& result = rows[row];
        const bool same = path.empty() ? result.mId.mName == loaded.mName && result.mId.mBank == loaded.mBank &&
                                             result.mId.mFactory == loaded.mFactory
                                       : result.mFilePath == path;
        if (same && !result.mFilePath.empty())
        {
            model.SetCurrentPreset(loaded, result.mFilePath, static_cast<int32_t>(row));
            return;
        }
    }
}

PresetDataId BrowserSelection::MoveSelection(const BrowseStep& inStep)
{
    PresetDataId result;
    if (mPlaylist.IsActive())
    {
        BrowserPlaylistSide& playlist = *mBrowser.GetPlaylistController();
        const int count = playlist.GetEntryCount();
        const int current = playlist.GetCurrentEntryIndex();
        const int steps = AccumulateStep(inStep, mBrowseAccumulator);
        if (steps == 0)
            playlist.EnsureCurrentEntry();
        else
        {
            const int direction = steps > 0 ? 1 : -1;
            for (int index = current + direction; index >= 0 && index < count; index += direction)
                if (!playlist.IsSongHeader(index))
                {
                    playlist.SelectEntryAt(index, true);
                    mBrowser.Announce(playlist.GetEntryText(index));
                    break;
                }
        }
        return mBrowser.GetSelectedPresetId();
    }
    if (mBrowser.GetModel() == nullptr)
        return result;
    PresetBrowserModel& model = *mBrowser.GetModel();
    const int32_t steps = AccumulateStep(inStep, mBrowseAccumulator);
    int32_t start = model.mPendingRow;
    if (start < 0)
        start = std::max(0, model.FindPresetRow(model.mCurrentPreset, model.mCurrentRow));
    const auto count = static_cast<int32_t>(model.mResultRows.size());
    if (count > 0)
    {
        int64_t candidate = start;
        for (int32_t tries = 0; tries < count; ++tries)
        {
            candidate = WrapIndex(candidate + steps, count);
            model.mPendingRow = static_cast<int32_t>(candidate);
            result = model.mResultRows[static_cast<size_t>(candidate)].mId;
            if (result.mInstrumentKey != 0)
                break;
        }
        // A step taken while the browser shows its home page brings the library page, with the
        // row the step selected.
        if (mBrowser.IsViewHomePageShown())
        {
            mBrowser.OpenLibraryPage();
            mBrowser.RefreshVisibilityFlag();
        }
        mBrowser.SelectResultRow(model.mPendingRow, true);
        // The switch says the editor's browser, not the hardware, browses: a step from the hardware
        // with no browser attached leaves it where the hardware's session set it.
        if (mBrowser.GetBrowserView() != nullptr)
        {
            if (IPresetManager* presetManager = mBrowser.GetPresetManager())
                presetManager->SetBrowsingSwitch(1.0f);
            mBrowser.RefreshToolbar();
        }
    }
    if (model.mPendingRow != start)
        mBrowser.OnResultSelectionMoved();
    return result;
}

PresetDataId BrowserSelection::GetSelectedPresetId() const
{
    if (mPlaylist.IsActive())
    {
        const BrowserPlaylistSide& playlist = *mBrowser.GetPlaylistController();
        const int index = playlist.GetCurrentEntryIndex();
        return index >= 1 && index < playlist.GetEntryCount() ? playlist.GetEntryId(index) : PresetDataId();
    }
    const PresetBrowserModel* model = mBrowser.GetModel();
    if (model == nullptr)
        return {};
    int32_t row = model->mPendingRow;
    if (row < 0)
        row = std::max(0, model->FindPresetRow(model->mCurrentPreset, model->mCurrentRow));
    return row < GetResultCount() ? model->mResultRows[static_cast<size_t>(row)].mId : PresetDataId();
}

void BrowserSelection::LoadSelectedResult()
{
    if (mPlaylist.IsActive())
    {
        BrowserPlaylistSide& playlist = *mBrowser.GetPlaylistController();
        const int index = playlist.GetCurrentEntryIndex();
        if (index >= 0 && index < playlist.GetEntryCount() && !playlist.IsSongHeader(index))
            playlist.SelectEntryAt(index, false);
        return;
    }
    if (mBrowser.GetModel() == nullptr)
        return;
    try
    {
        PresetBrowserModel& model = *mBrowser.GetModel();
        const int32_t pending = model.mPendingRow;
        if (pending == -1)
        {
            const int32_t row = model.mCurrentRow;
            if (row != -1)
                mBrowser.LoadResult(row);
        }
        else if (pending < 0 || pending >= GetResultCount())
            model.mPendingRow = -1;
        else
        {
            const ResultRow& row = model.mResultRows[static_cast<size_t>(pending)];
            model.SetCurrentPreset(row.mId, row.mFilePath, pending);
            model.mPendingRow = -1;
            mBrowser.LoadResult(pending);
        }
        if (!mBrowser.mKeepEditorPage)
            mBrowser.OpenInstrumentPage();
    }
    catch (const std::exception& error)
    {
        VLOG("preset", CLog::kError, "Error during preset loading ! ", error.what());
        if (IPresetManager* presetManager = mBrowser.GetPresetManager())
            presetManager->SetPresetLoading(false, 0);
    }
    catch (...)
    {
        VLOG("preset", CLog::kError, "Error during preset loading !");
        if (IPresetManager* presetManager = mBrowser.GetPresetManager())
            presetManager->SetPresetLoading(false, 0);
    }
}

void BrowserSelection::MoveSelectionAndLoad(const BrowseStep& inStep)
{
    mBrowseAccumulator = 0.0f;
    MoveSelection(inStep);
    mBrowser.LoadSelectedResult();
}

void BrowserSelection::SelectFirstResultIfNoneCurrent()
{
    if (mPlaylist.IsActive())
    {
        mBrowser.GetPlaylistController()->EnsureCurrentEntry();
        return;
    }
    PresetBrowserModel* model = mBrowser.GetModel();
    if (model != nullptr && model->mCurrentRow < 0 && !model->mResultRows.empty())
    {
        model->mPendingRow = 0;
        MoveSelection(BrowseStep{});
    }
}

void BrowserSelection::LoadFirstResult()
{
    PresetBrowserModel* model = mBrowser.GetModel();
    if (model == nullptr || model->mResultRows.empty())
        return;
    mBrowser.mKeepEditorPage = true;
    model->mPendingRow = 0;
    mBrowser.LoadSelectedResult();
    mBrowser.mKeepEditorPage = false;
}

void BrowserSelection::SelectResult(const PresetDataId& inId)
{
    PresetBrowserModel* model = mBrowser.GetModel();
    if (model == nullptr)
        return;
    const int32_t row = model->FindPresetRow(inId, model->mPendingRow);
    if (row < 0)
        return;
    model->mPendingRow = row;
    mBrowser.SelectResultRow(row, true);
}

int32_t BrowserSelection::SelectNextPreset(bool inWrap)
{
    if (mPlaylist.IsActive())
        return mPlaylist.StepPastSkipped(1);
    if (mBrowser.GetModel() == nullptr)
        return -1;
    PresetBrowserModel& model = *mBrowser.GetModel();
    const auto count = static_cast<int32_t>(model.mResultRows.size());
    const auto makeCurrentFrom = [&](int32_t inFirst)
    {
        for (int32_t row = inFirst; row < count; ++row)
        {
            const ResultRow& result = model.mResultRows[static_cast<size_t>(row)];
            if (!result.mFilePath.empty())
            {
                model.SetCurrentPreset(result.mId, result.mFilePath, row);
                return;
            }
        }
    };
    int32_t row =
        model.mCurrentPreset.mName.empty() ? -1 : model.FindPresetRow(model.mCurrentPreset, model.mCurrentRow);
    if (row == -1)
    {
        if (count == 0)
            return -1;
        makeCurrentFrom(0);
        mBrowser.SelectResultRow(0, true);
        return 0;
    }
    int32_t next = row + 1;
    if (next == count && inWrap)
        next = 0;
    if (next >= count)
        return -1;
    makeCurrentFrom(next);
    mBrowser.SelectResultRow(next, true);
    return model.mCurrentRow;
}

int32_t BrowserSelection::SelectPreviousPreset(bool inWrap)
{
    if (mPlaylist.IsActive())
        return mPlaylist.StepPastSkipped(-1);
    if (mBrowser.GetModel() == nullptr)
        return -1;
    PresetBrowserModel& model = *mBrowser.GetModel();
    const auto count = static_cast<int32_t>(model.mResultRows.size());
    const auto makeFirstCurrent = [&]
    {
        if (count > 0 && !model.mResultRows.front().mFilePath.empty())
            model.SetCurrentPreset(model.mResultRows.front().mId, model.mResultRows.front().mFilePath, 0);
    };
    if (model.mCurrentPreset.mName.empty() && count > 0)
    {
        makeFirstCurrent();
        return 0;
    }
    int32_t current = model.FindPresetRow(model.mCurrentPreset, model.mCurrentRow);
    if (current < 0)
    {
        if (count == 0)
            return -1;
        makeFirstCurrent();
        mBrowser.SelectResultRow(0, true);
        return 0;
    }
    if (current >= count)
        return -1;
    if (current == 0 && inWrap)
        current = count;
    const int32_t previous = current - 1;
    for (int32_t row = previous; row >= 0; --row)
    {
        const ResultRow& result = model.mResultRows[static_cast<size_t>(row)];
        if (!result.mFilePath.empty())
        {
            model.SetCurrentPreset(result.mId, result.mFilePath, row);
            break;
        }
    }
    // On the first row without wrap this is -1, which clears the view's selection.
    mBrowser.SelectResultRow(previous, true);
    return model.mCurrentRow;
}

} // namespace Velmora::JuceVelmoraLib
