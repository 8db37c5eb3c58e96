#pragma once

// A keyboard drawn in code that shows and edits a MIDI zone (ends, fades, root) through up to six
// named parameters, or, as a real keyboard, presses one note parameter per key. Message thread only.

#include "jucevelmoralib/src/core/DeclarativeUI/SlotTable.h"
#include "jucevelmoralib/src/declarative/ParametersAttributes.h"
#include "jucevelmoralib/src/declarative/SmartComponent.h"
#include "jucevelmoralib/src/widgets/keyboards/KeyboardSelectorModel.h"

#include <boost/signals2/signal.hpp>
#include <rapidxml/rapidxml.hpp>

#include <bitset>
#include <memory>
#include <string>
#include <vector>

namespace Velmora::DeclarativeUI {
class SShared;
}

namespace Velmora::JuceVelmoraLib {

struct KeyboardSelectorAttributes
{
    int mNbKeys = 0;
    int mFirstKey = 0;
    float mBlackHeight = 0.7f;
    float mBlackWidth = 0.5f;
    int mBlackBorder = 1;
    bool mFillBlackNotes = true;
    bool mBlackActiveContour = true;
    juce::Colour mWhiteInactive, mWhiteActive, mBlackInactive, mBlackActive;
    juce::Colour mWhitePressedActive, mWhitePressedInactive, mBlackPressedActive, mBlackPressedInactive;
    juce::Colour mRootInactive, mRootActive;
    juce::Colour mCBorder{0x00000000u};
    juce::Colour mFading{0x00FFFFFFu};
    juce::Colour mFadingBar{0x00FFFFFFu};
    bool mRealKeyboard = false;
    bool mHideWhenAllAvailable = false;
    bool mMouseInteraction = true;
    bool mConstantSpacing = false;
};

class KeyboardSelector : public DeclarativeUI::SmartComponent,
                         public DeclarativeUI::IViewControlledWithParamList,
                         public KeyboardSelectorAttributes
{
public:
    enum Role : size_t
    {
        kFirstNote,
        kLastNote,
        kRootNote,
        kLowFading,
        kHighFading,
        kNotePressed
    };
    enum Zone : int
    {
        kZoneLow = 0,
        kZoneHigh = 1,
        kZoneRoot = 2,
        kZoneLowFade = 3,
        kZoneHighFade = 4,
        kZoneWhole = 7
    };

    // "keyboardselector".
    static std::unique_ptr<KeyboardSelector> Create(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                                    DeclarativeUI::SShared& ioShared);
    KeyboardSelector(const std::string& inName, DeclarativeUI::IParameterControllerGenerator* inGenerator,
                     const DeclarativeUI::ParamAttributesWithExpectedNames& inAttributes,
                     const KeyboardSelectorAttributes& inRecord);

    void UpdateFromParam(uint32_t inParamId) override;
    void LayoutChildren() override;
    void InitAfterAllGUILoaded(DeclarativeUI::SShared& ioShared) override;
    void PaintBackground(juce::Graphics& ioGraphics) override;
    void mouseMove(const juce::MouseEvent& inEvent) override;
    void mouseExit(const juce::MouseEvent& inEvent) override;
    void mouseDown(const juce::MouseEvent& inEvent) override;
    void mouseDrag(const juce::MouseEvent& inEvent) override;
    void mouseUp(const juce::MouseEvent& inEvent) override;

    void SetActiveZone(int inFirst, int inLast);
    // The note under x, both modes.
    int NoteAt(float inX) const;
    const SelectorKey* KeyOf(int inNote) const;
    int GetZoneLow() const noexcept { return mZoneLow; }
    int GetZoneHigh() const noexcept { return mZoneHigh; }
    int GetLowFadeMark() const noexcept { return mLowFadeMark; }
    int GetHighFadeMark() const noexcept { return mHighFadeMark; }
    int GetRootNote() const noexcept { return mRootNote; }
    int GetInteractionZone() const noexcept { return mInteraction; }
    bool IsPressed(int inNote) const { return inNote >= 0 && inNote < 128 && mPressed.test(size_t(inNote)); }
    juce::Rectangle<int> GetRootMarker() const noexcept { return mRootMarker; }
    float GetFadeBandFraction() const noexcept { return mFadeBand; }

    boost::signals2::signal<void(int, int)> mActiveZoneDragged;
    boost::signals2::signal<void(int)> mRootNoteDragged;

private:
    // Slots.
    void SetActiveZoneSlot(int inFirst, int inLast);
    void SetActiveNote(int inNote);
    void SetBlackActiveColor(const std::string& inText);
    void SetWhiteActiveColor(const std::string& inText);
    void SetAllPressedColor(const std::string& inText);

    static const DeclarativeUI::SlotRow<KeyboardSelector> kSlots[];

    void CheckParams(const std::string& inName, const std::vector<uint32_t>& inGivenIds);
    bool Bound(size_t inRole) const;
    uint32_t RoleId(size_t inRole) const;
    int NoteOf(size_t inRole);
    // Writes a role's value when it differs; true when written.
    bool WriteRole(size_t inRole, float inValue, bool inNotify = true);
    void ComputeKeyGeometry();
    void ComputeRootMarker();
    void HandleMouse(juce::Point<float> inAt, bool inDrag);
    void PlayNoteAt(float inX);
    void ReleaseHeldNote();
    static juce::Rectangle<int> KeyBounds(const SelectorKey& inKey) noexcept;
    // inContourSide: -1 a contour on the low side, +1 on the high side, 0 none.
    void PaintBlackKey(juce::Graphics& ioGraphics, const SelectorKey& inKey, bool inActive, int inContourSide);
    // The 1-pixel frame around a black key, less the key and its neighbour on that side.
    void PaintKeyContour(juce::Graphics& ioGraphics, const SelectorKey& inKey, bool inActive, int inContourSide);
    void PaintBlackKeys(juce::Graphics& ioGraphics);
    void PaintWhiteKeys(juce::Graphics& ioGraphics, float inAreaHeight);
    void PaintFading(juce::Graphics& ioGraphics);
    void PaintRootMarker(juce::Graphics& ioGraphics, int inTop);
    bool Active(int inNote) const noexcept { return inNote >= mZoneLow && inNote <= mZoneHigh; }

    uint32_t mGuard = kNoParamId;
    int mZoneLow = 0;
    int mZoneHigh = 127;
    int mLowFadeMark = 0;
    int mHighFadeMark = 127;
    int mRootNote = 255;
    int mInteraction = 0;
    bool mMoving = false;
    bool mButtonDown = false;
    int mLastNote = 0;
    float mFadeBand = 0.0f;
    std::bitset<128> mPressed;
    int mHeldNote = 255;
    std::vector<SelectorKey> mKeys;
    juce::Rectangle<int> mRootMarker;
};

} // namespace Velmora::JuceVelmoraLib
