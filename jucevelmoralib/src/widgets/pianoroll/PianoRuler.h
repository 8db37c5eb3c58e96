#pragma once

#include "jucevelmoralib/src/declarative/SmartComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <memory>
#include <string>

namespace Velmora::JuceVelmoraLib {
class ZoomableComponent;
}

namespace Velmora::DeclarativeUI {

// The keyboard strip beside a piano roll in a zoomable container: keys, octave labels, the hovered
// note's name; vertical drags scroll the container, horizontal drags zoom its content.
class PianoRuler : public SmartComponent
{
public:
    explicit PianoRuler(const std::string& inName);
    // The builder's creator for "pianoruler"; the builder then reads the attributes.
    static std::unique_ptr<PianoRuler> CreatePianoRuler(const std::string& inName)
    {
        return std::make_unique<PianoRuler>(inName);
    }

    void SetWidgetAttributes(const XmlNode* inNode, const XmlNode* inStyle, SShared& ioShared) override;
    void InitAfterAllGUILoaded(SShared& ioShared) override;
    bool RegisterSlotImpl(const std::string& inName) override;
    void LayoutChildren() override;
    void PaintBackground(juce::Graphics& ioGraphics) override;
    void mouseDown(const juce::MouseEvent& inEvent) override;
    void mouseDrag(const juce::MouseEvent& inEvent) override;

    void SetHoveredNote(int inNote);
    // The key of row j from the top.
    int NoteOfRow(int inRow) const noexcept { return mMinimumNote + mNoteCount - 1 - inRow; }
    // The drawn labels with their boxes, top to bottom (for the hovered note first).
    struct Label
    {
        std::string mText;
        juce::Rectangle<int> mBox;
    };
    std::vector<Label> Labels() const;

    JuceVelmoraLib::ZoomableComponent* mZoomable = nullptr;
    std::string mZoomableName;
    int32_t mMinimumNote = 0;
    int32_t mNoteCount = 128;
    juce::Point<int> mLastMouse;
    float mMaxZoom = 4.0f;
    int32_t mHoveredNote = -1;
    juce::Colour mWhiteKeys{0xFFFFFFFFu};
    juce::Colour mBlackKeys{0xFF000000u};

private:
    juce::Rectangle<int> MeasureLabel(const std::string& inText) const;
};

// A narrow scale beside a velocity lane: the selected velocity, or the lowest and highest, as
// labels at their heights with ticks.
class VelocityViewer : public SmartComponent
{
public:
    explicit VelocityViewer(const std::string& inName) : SmartComponent(inName) {}
    // The builder's creator for "velocityviewer"; the builder then reads the attributes.
    static std::unique_ptr<VelocityViewer> CreateVelocityViewer(const std::string& inName)
    {
        return std::make_unique<VelocityViewer>(inName);
    }

    void SetWidgetAttributes(const XmlNode* inNode, const XmlNode* inStyle, SShared& ioShared) override;
    bool RegisterSlotImpl(const std::string& inName) override;
    void PaintBackground(juce::Graphics& ioGraphics) override;
    void SetSelectedVelocityRange(int inFirst, int inSecond);

    // y of a velocity's tick.
    int TickOf(int inVelocity) const noexcept;

    int32_t mFirstVelocity = 0;
    int32_t mSecondVelocity = 0;
    float mNotesHeight = 20.0f;
};

} // namespace Velmora::DeclarativeUI
