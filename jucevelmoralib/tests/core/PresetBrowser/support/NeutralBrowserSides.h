#pragma once

// Sides that know no playlist and no tag: the test fakes override only what their case reads.

#include "jucevelmoralib/src/core/PresetBrowser/BrowserSides.h"

#include <string>
#include <vector>

namespace Velmora::JuceVelmoraLib::Testing {

class NeutralPlaylistSide : public BrowserPlaylistSide
{
public:
    std::string GetCurrentPlaylistName() const override { return {}; }
    std::string GetCurrentEntryUuid() const override { return {}; }
    bool HasPlaylist(const std::string& /*inName*/) const override { return false; }
    void OpenPlaylistByName(const std::string& /*inName*/) override {}
    bool SelectEntry(const std::string& /*inUuid*/) override { return false; }
    void SelectFirstEntry() override {}
    void WritePlaylists(const LegacyProjects& /*inProjects*/) override {}
    void RegisterPlaylists(const std::vector<std::string>& /*inNames*/) override {}
    void RemovePlaylistsWithoutFile() override {}
    void ReloadPlaylists() override {}
    void AddFoundSongPresets(std::vector<FoundPlaylist> /*inPlaylists*/) override {}
    bool IsPlaying() const override { return false; }
    int GetEntryCount() const override { return 0; }
    bool IsSongHeader(int /*inIndex*/) const override { return false; }
    bool IsSkipped(int /*inIndex*/) const override { return false; }
    int GetCurrentEntryIndex() const override { return -1; }
    void SetCurrentEntryIndex(int /*inIndex*/) override {}
    void SelectEntryAt(int /*inIndex*/, bool /*inSelectOnly*/) override {}
    void EnsureCurrentEntry() override {}
    std::string GetEntryText(int /*inIndex*/) const override { return {}; }
    PresetDataId GetEntryId(int /*inIndex*/) const override { return {}; }
    std::vector<std::string> GetPlaylistNames() const override { return {}; }
    void NotifyCurrentEntryChanged() override {}
    int GetCurrentSongIndex() const override { return -1; }
    void SetCurrentSongIndex(int /*inIndex*/) override {}
    std::string GetCurrentSongName() const override { return {}; }
    void SelectNextSong(bool /*inToFirstPreset*/) override {}
    void SelectPreviousSong(bool /*inToFirstPreset*/) override {}
    void StepSong(bool /*inForward*/) override {}
    void StopPlaying() override {}
    void HighlightMenuRow(int /*inRow*/) override {}
};

class NeutralTagsSide : public BrowserTagsSide
{
public:
    const std::string& GetCurrentTag() const noexcept override { return mCurrentTag; }
    void SetCurrentTag(const std::string& /*inName*/) override {}
    void MovePresetInTag(const std::string& /*inOldPath*/, const std::string& /*inNewPath*/,
                         const std::string& /*inTag*/) override
    {
    }
    void HighlightTag(const std::string& /*inName*/) override {}
    void Reload() override {}
    void RefreshViews() override {}

protected:
    std::string mCurrentTag;
};

} // namespace Velmora::JuceVelmoraLib::Testing
