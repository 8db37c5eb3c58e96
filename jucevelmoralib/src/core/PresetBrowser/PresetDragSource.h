#pragma once

// What a drag of presets carries between the browser's views: the dragged presets, and the face of
// the components whose rows can be dragged as presets (the result lists and the playlist editor).
// Message thread only.

#include "jucevelmoralib/src/core/Preset/PresetData.h"

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Velmora::JuceVelmoraLib {

// One dragged preset: the path of its file and, when the source read it, the preset.
struct DraggedPreset
{
    std::string path;
    PresetData data;
};

// The descriptions that tell preset drags apart.
inline constexpr std::string_view kRowPresetDrag = "ROW_PRESET_DRAG";
inline constexpr std::string_view kDragPresetsFromPlaylists = "DRAG_PRESETS_FROM_PLAYLISTS";
inline constexpr std::string_view kDragPlaylistsInMenu = "DRAG_PLAYLISTS_IN_MENU";

class IPresetDragSource
{
public:
    virtual ~IPresetDragSource() = default;

    // The path of the first dragged preset; empty when there is none.
    virtual std::string GetDraggedPresetPath() = 0;
    // The selected presets, read from their files.
    virtual std::vector<DraggedPreset> GetDraggedPresets() = 0;
    virtual int GetDraggedPresetCount() = 0;
    // The end of a drag: the drag-ended callback is one-shot, so it runs once and is dropped.
    void DragEnded()
    {
        if (mDragEnded)
            std::exchange(mDragEnded, {})();
    }

    // The explicit list when it is set (then cleared), else what GetDraggedPresets reads.
    std::vector<DraggedPreset> TakeDraggedPresets()
    {
        if (mHasExplicitPresets)
        {
            mHasExplicitPresets = false;
            return std::exchange(mExplicitPresets, {});
        }
        return GetDraggedPresets();
    }
    // The number of presets the drag carries: the explicit list's while it is set, else GetDraggedPresetCount.
    int CountDraggedPresets()
    {
        return mHasExplicitPresets ? static_cast<int>(mExplicitPresets.size()) : GetDraggedPresetCount();
    }
    void SetExplicitPresets(std::vector<DraggedPreset> inPresets)
    {
        mExplicitPresets = std::move(inPresets);
        mHasExplicitPresets = true;
    }
    void ClearExplicitPresets()
    {
        mExplicitPresets.clear();
        mHasExplicitPresets = false;
    }

    std::function<void()> mDragEnded;

private:
    std::vector<DraggedPreset> mExplicitPresets;
    bool mHasExplicitPresets = false;
};

} // namespace Velmora::JuceVelmoraLib
