#pragma once

// The modulations are ordinary parameters; the editors reach them only through these two
// parameter-bound views. Slot form: every destination has L slots of (source selector, amount,
// optional activation); matrix form: a sources-by-destinations grid reached by arithmetic from the
// first cell. Message thread only.

#include "jucevelmoralib/src/declarative/ParametersAttributes.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Velmora::JuceVelmoraLib {

// The controller bound to an identifier in the view's slots; null when none is (or for all ones).
DeclarativeUI::IParameterController* ControllerOf(DeclarativeUI::IViewControlled& inView, uint32_t inParamId);
// The normalised value of an identifier's controller; NaN when there is none.
float ValueOf(DeclarativeUI::IViewControlled& inView, uint32_t inParamId);
// Exactly 0.5 (or not a number): no modulation.
bool IsNeutralAmount(float inValue) noexcept;
// The cell of (source, destination) in a grid whose first cell is inFirst, the sources of one
// destination side by side: all ones, silently, without a first cell, and all ones, logged as
// inOwner + ": out of range src index." (or "dest"), for an index out of range.
uint32_t MatrixCell(uint32_t inFirst, uint32_t inSrc, uint32_t inDest, uint32_t inSrcCount, uint32_t inDestCount,
                    std::string_view inOwner);

struct SlotAssignment
{
    int32_t mSource = 0;
    int32_t mDest = 0;
    int32_t mSlot = 0;
};

class ModulationSlotsParamController : public DeclarativeUI::IViewControlledWithParamList
{
public:
    static constexpr uint32_t kNoParam = kNoParamId;

    // Absent counts (-1) are taken from the declaration: D from the "dest<d>-amount-first" names, S
    // from the "src<i>-activated" names, L as one slot per destination.
    ModulationSlotsParamController(DeclarativeUI::IParameterControllerGenerator* inGenerator,
                                   DeclarativeUI::SmartComponent* inOwner,
                                   const DeclarativeUI::SParameterAttribute& inDeclared, int32_t inNbDest,
                                   int32_t inNbSrc, int32_t inSrcLimit);
    ~ModulationSlotsParamController() override;

    void UpdateFromParam(uint32_t) override {}

    uint32_t GetAmountParamId(uint32_t inSlot, uint32_t inDest) const { return At(Position(inSlot, inDest, 0)); }
    uint32_t GetSourceParamId(uint32_t inSlot, uint32_t inDest) const { return At(Position(inSlot, inDest, 1)); }
    uint32_t GetActivationParamId(uint32_t inSlot, uint32_t inDest) const;
    uint32_t GetSourceActivationParamId(uint32_t inSrc) const;
    // Rebuilds the list of used slots, by destination, then slot.
    void CollectAssignments();

    // The position of a slot parameter in the list (j: 0 amount, 1 selector, 2 activation).
    size_t Position(uint32_t inSlot, uint32_t inDest, uint32_t inJ) const;
    uint32_t DestCount() const noexcept { return mDestCount; }
    uint32_t SrcCount() const noexcept { return mSrcCount; }
    uint32_t SlotCount() const noexcept { return mSlotCount; }
    bool HasActivationParams() const noexcept { return mHasActivationParams; }
    const std::vector<SlotAssignment>& GetAssignments() const noexcept { return mAssignments; }

    // The declaration extended by the generated slots, and the expected names; throws the
    // declared-count error.
    struct Counts
    {
        uint32_t mDest = 0, mSrc = 0, mSlots = 0;
        bool mActivation = false;
    };
    static Counts ResolveCounts(const DeclarativeUI::SParameterAttribute& inDeclared, int32_t inNbDest,
                                int32_t inNbSrc, int32_t inSrcLimit);
    static DeclarativeUI::ParamAttributesWithExpectedNames Extend(const DeclarativeUI::SParameterAttribute& inDeclared,
                                                                  const Counts& inCounts);

private:
    ModulationSlotsParamController(DeclarativeUI::IParameterControllerGenerator* inGenerator,
                                   DeclarativeUI::SmartComponent* inOwner,
                                   const DeclarativeUI::SParameterAttribute& inDeclared, const Counts& inCounts);
    uint32_t At(size_t inPosition) const;

    uint32_t mDestCount;
    uint32_t mSrcCount;
    uint32_t mSlotCount;
    std::vector<SlotAssignment> mAssignments;
    bool mHasActivationParams;
};

class ModulationMatrixParamController : public DeclarativeUI::IViewControlledWithParamList
{
public:
    enum Position : size_t
    {
        kFirstAmount = 0,
        kFirstActivated,
        kFirstCurve,
        kFirstSourceActivated,
        kFirstMinRange,
        kFirstMaxRange,
        kDestNames,
        kPresetLoading,
        kParamGetter,
        kPositionCount,
    };
    static const std::vector<std::string>& ExpectedNames();

    // An absent D is the item count of "dest-names" when it is declared; an absent S is 0.
    ModulationMatrixParamController(DeclarativeUI::IParameterControllerGenerator* inGenerator,
                                    DeclarativeUI::SmartComponent* inOwner,
                                    const DeclarativeUI::SParameterAttribute& inDeclared, int32_t inNbDest,
                                    int32_t inNbSrc);
    ~ModulationMatrixParamController() override;

    virtual void OnPresetLoadingChanged(bool /*inIsLoading*/) {}
    void UpdateFromParam(uint32_t inParamId) override;

    // All ones (logged) for an index out of range; all ones, silently, when the first cell is not
    // declared.
    uint32_t GetAmountParamId(uint32_t inSrc, uint32_t inDest) const { return Cell(kFirstAmount, inSrc, inDest); }
    uint32_t GetActivationParamId(uint32_t inSrc, uint32_t inDest) const
    {
        return Cell(kFirstActivated, inSrc, inDest);
    }
    uint32_t GetSourceActivationParamId(uint32_t inSrc) const;
    // Rebinds the getter position to the cell and reads it; NaN for all ones.
    float ReadAmount(uint32_t inParamId);
    // The position's identifier (all ones when not declared).
    uint32_t IdAt(size_t inPosition) const;

    uint32_t DestCount() const noexcept { return mDestCount; }
    uint32_t SrcCount() const noexcept { return mSrcCount; }

private:
    uint32_t Cell(size_t inPosition, uint32_t inSrc, uint32_t inDest) const;

    uint32_t mDestCount;
    uint32_t mSrcCount;
};

} // namespace Velmora::JuceVelmoraLib
