#pragma once

#include "jucevelmoralib/src/widgets/modulation/SourceEditor.h"

#include <juce_events/juce_events.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Velmora::JuceVelmoraLib {

class ModulationsCache;
class MultiModulationsCache;

// The synth page's drop side: a modulation source dragged onto a knob takes a slot of the current
// matrix, whose slots each name a source item and a destination item (source s is item s + 1,
// destination d is item d + 1; item 0 is "None"). Entering a destination previews the modulation
// in the first empty slot, leaving takes it back, dropping keeps it. Every destination that a slot
// reaches shows that slot's amount as the ring of its knobs. The matrix has no sidechains. Message
// thread only.
class MatrixSourceEditor : public SourceEditorBase, private juce::AsyncUpdater
{
public:
    static constexpr const char* kTag = "matrix-source-editor";
    // The amount a new modulation starts with: a quarter of the positive range.
    static constexpr float kNewAmount = 0.625f;
    static constexpr float kNoAmount = 0.5f;

    // Throws a CException without a cache, without a current matrix, or when "nb-src" or "nb-dest"
    // asks for more items than the matrix's source and destination parameters hold.
    MatrixSourceEditor(const rapidxml::xml_node<>& inNode, const std::string& inName, DeclarativeUI::SShared& ioShared,
                       MultiModulationsCache* inCache);
    ~MatrixSourceEditor() override;

    std::vector<ModulationRecord> GetDestModulations(uint32_t inDest) override;
    std::optional<uint32_t> PreviewModulation(uint8_t inSrc, uint32_t inDest) override;
    std::optional<uint32_t> PreviewSidechain(uint8_t, uint32_t, uint8_t, std::optional<int32_t>) override
    {
        return std::nullopt;
    }
    void RemovePreview(uint32_t inAmountId) override;
    void RemoveSidechainPreview(uint32_t, std::optional<int32_t>) override {}
    void ClearUnusedSidechain(uint8_t, uint32_t, std::optional<int32_t>) override {}
    // Ending a hover or a drag leaves the rings of the stored modulations.
    void EndDestinationAssignDisplay() override;
    // The destinations register with the editor once the whole GUI is built: the rings follow.
    void InitAfterAllGUILoaded(DeclarativeUI::SShared& ioShared) override;

    // Every registered destination shows its first modulation's amount, or no ring without one.
    void ShowStoredModulations();

private:
    void handleAsyncUpdate() override { ShowStoredModulations(); }

    MultiModulationsCache* mCache;
};

} // namespace Velmora::JuceVelmoraLib
