#pragma once

// The two stores a source editor works on: slots per destination ("source-editor-with-slots") or a
// sources-by-destinations grid with sidechains ("source-editor-with-matrix"). Every read and write
// goes through parameter controllers. Message thread only.

#include "jucevelmoralib/src/widgets/modulation/ModulationParamControllers.h"
#include "jucevelmoralib/src/widgets/modulation/SourceEditor.h"

#include <memory>
#include <string>
#include <vector>

namespace Velmora::JuceVelmoraLib {

class SourceEditorWithSlots : public SourceEditorBase, public ModulationSlotsParamController
{
public:
    static constexpr const char* kTag = "source-editor-with-slots";

    SourceEditorWithSlots(const rapidxml::xml_node<>& inNode, const std::string& inName,
                          DeclarativeUI::SShared& ioShared, const DeclarativeUI::SParameterAttribute& inParams);
    ~SourceEditorWithSlots() override;
    static std::unique_ptr<SourceEditorWithSlots> Create(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                                         DeclarativeUI::SShared& ioShared);

    std::vector<ModulationRecord> GetDestModulations(uint32_t inDest) override;
    std::optional<uint32_t> PreviewModulation(uint8_t inSrc, uint32_t inDest) override;
    std::optional<uint32_t> PreviewSidechain(uint8_t, uint32_t, uint8_t, std::optional<int32_t>) override
    {
        return std::nullopt;
    }
    void RemovePreview(uint32_t inAmountId) override;
    void RemoveSidechainPreview(uint32_t, std::optional<int32_t>) override {}
    void ClearUnusedSidechain(uint8_t, uint32_t, std::optional<int32_t>) override {}

private:
    void Write(uint32_t inParamId, float inValue);
};

class SourceEditorWithMatrix : public SourceEditorBase, public DeclarativeUI::IViewControlledWithParamList
{
public:
    static constexpr const char* kTag = "source-editor-with-matrix";
    enum Position : size_t
    {
        kFirstAmount = 0,
        kFirstActivated,
        kFirstSidechain,
        kFirstSidechainAmount,
        kFirstSidechainActivated,
        kCurrentModSrc,
        kCurrentModDest,
        kParamGetter,
    };
    static const std::vector<std::string>& ExpectedNames();

    // An undeclared "first-amount" throws.
    SourceEditorWithMatrix(const rapidxml::xml_node<>& inNode, const std::string& inName,
                           DeclarativeUI::SShared& ioShared, const DeclarativeUI::SParameterAttribute& inParams);
    ~SourceEditorWithMatrix() override;
    static std::unique_ptr<SourceEditorWithMatrix> Create(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                                          DeclarativeUI::SShared& ioShared);

    std::vector<ModulationRecord> GetDestModulations(uint32_t inDest) override;
    bool IsModulationActive(uint32_t inSrc, uint32_t inDest) override;
    bool IsSidechainActive(uint32_t inSrc, uint32_t inDest) override;
    std::optional<uint32_t> PreviewModulation(uint8_t inSrc, uint32_t inDest) override;
    std::optional<uint32_t> PreviewSidechain(uint8_t inSrc, uint32_t inDest, uint8_t inSidechainSrc,
                                             std::optional<int32_t> inExtraKey) override;
    void RemovePreview(uint32_t inAmountId) override;
    void RemoveSidechainPreview(uint32_t inId, std::optional<int32_t> inExtraKey) override;
    void ClearUnusedSidechain(uint8_t inSrc, uint32_t inDest, std::optional<int32_t> inExtraKey) override;
    void UpdateFromParam(uint32_t inParamId) override;

    // The cell of (source, destination) at a position; all ones for an undeclared position (silently)
    // or an index out of range (logged).
    uint32_t Cell(size_t inPosition, uint32_t inSrc, uint32_t inDest) const;
    uint32_t IdAt(size_t inPosition) const;
    uint32_t SrcCount() const noexcept { return CountOf(mNbSrc); }
    uint32_t DestCount() const noexcept { return CountOf(mNbDest); }

private:
    // Each read and write binds the getter position to the cell first; all ones reads NaN and
    // writes nothing.
    float Read(uint32_t inParamId);
    int32_t ReadIndex(uint32_t inParamId);
    void Write(uint32_t inParamId, float inValue);
    bool IsDeclared(size_t inPosition) const { return IdAt(inPosition) != kNoParamId; }
};

} // namespace Velmora::JuceVelmoraLib
