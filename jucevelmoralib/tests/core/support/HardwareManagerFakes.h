#pragma once

#include "jucevelmoralib/src/core/Preset/IOutputHWManager.h"

#include <string>

namespace Velmora::JuceVelmoraLib::Testing {

// A hardware manager with no controller connected: every answer is "no" and every forward does
// nothing. Fakes derive from it and answer only what their tests look at.
class NeutralHardwareManager : public IOutputHWManager
{
public:
    bool ShowsPlaylistPosition() const override { return false; }
    void ShowPlaylistPosition(const PlaylistPosition& /*inPosition*/) override {}
    bool IsModelWithoutMarker() const override { return false; }
    bool IsModelWithLeadingMarker() const override { return false; }
    void ShowPreset(const PresetData& /*inPreset*/) override {}
    void ResendCurrentPreset(bool /*inFlag*/) override {}
    void WriteBrowseDisplay(const BrowseDisplay& /*inDisplay*/) override {}
    void OnFilterBrowsingEnded() override {}
    std::string GetLikedMarker() const override { return {}; }
    void SelectPart(int32_t /*inSlot*/) override {}
    void SelectMappingSlot() override {}
    void StartPresetBrowsing() override {}
    bool BrowsesFromCategoryList() const override { return false; }
    void RefreshBrowsing() override {}
    void ReturnToPresetBrowsing() override {}
    void SetLikedMode(bool /*inOn*/) override {}
};

} // namespace Velmora::JuceVelmoraLib::Testing
