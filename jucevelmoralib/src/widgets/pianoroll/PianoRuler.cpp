#include "jucevelmoralib/src/widgets/pianoroll/PianoRuler.h"

#include "jucevelmoralib/src/declarative/AttributeReader.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/widgets/ZoomableComponent.h"
#include "jucevelmoralib/src/widgets/pianoroll/PianoRollData.h"

#include "basictools/CException.h"

#include <algorithm>
#include <cmath>

#undef VELMORA_FILE
#define VELMORA_FILE "jucevelmoralib/src/widgets/pianoroll/PianoRuler.cpp"

namespace Velmora::DeclarativeUI {

PianoRuler::PianoRuler(const std::string& inName) : SmartComponent(inName)
{
    setMouseCursor(juce::MouseCursor::DraggingHandCursor);
}

void PianoRuler::SetWidgetAttributes(const XmlNode* inNode, const XmlNode* inStyle, SShared& ioShared)
{
    if (inNode == nullptr)
        return;
    const JuceVelmoraLib::AttributeReader reader(*inNode, inStyle, ioShared);
    mZoomableName = reader.Text("zoomable-comp");
    mMinimumNote = reader.Integer("minimum-midi-note", mMinimumNote);
    const int32_t count = reader.Integer("nb-notes", mNoteCount);
    // The key height divides by the count.
    if (count <= 0)
        VELMORA_THROW_FILE(getName().toStdString() + " : nb-notes must be at least 1");
    mNoteCount = count;
    mMaxZoom = reader.Number("max-zoom", mMaxZoom);
    mBlackKeys = juce::Colour(0xFF000000u);
    mWhiteKeys = juce::Colour(0xFFFFFFFFu);
    mBlackKeys = reader.Colour("black-keys-color", mBlackKeys);
    mWhiteKeys = reader.Colour("white-keys-color", mWhiteKeys);
}

void PianoRuler::InitAfterAllGUILoaded(SShared& ioShared)
{
    SmartComponent& component = GetRequiredComponent(ioShared, mZoomableName, getName().toStdString(), {});
    mZoomable = dynamic_cast<JuceVelmoraLib::ZoomableComponent*>(&component);
    if (mZoomable == nullptr)
        VELMORA_THROW_FILE(getName().toStdString() + " : " + mZoomableName + " is not a zoomable component");
}

bool PianoRuler::RegisterSlotImpl(const std::string& inName)
{
    if (inName != "SetHoveredNote")
        return SmartComponent::RegisterSlotImpl(inName);
    RegisterSlot(inName, e_void_int, std::function<void(int)>([this](int inNote) { SetHoveredNote(inNote); }));
    return true;
}

void PianoRuler::SetHoveredNote(int inNote)
{
    mHoveredNote = inNote;
    repaint();
}

void PianoRuler::LayoutChildren()
{
    SmartComponent::LayoutChildren();
    repaint();
}

void PianoRuler::mouseDown(const juce::MouseEvent& inEvent)
{
    mLastMouse = localPointToGlobal(inEvent.mouseDownPosition).roundToInt();
}

void PianoRuler::mouseDrag(const juce::MouseEvent& inEvent)
{
    const juce::Point<int> p = localPointToGlobal(inEvent.position).roundToInt();
    const int dx = mLastMouse.x - p.x;
    const int dy = p.y - mLastMouse.y;
    const int previousX = mLastMouse.x;
    mLastMouse = p;
    if (mZoomable == nullptr)
        return;
    if (std::abs(dy) >= std::abs(dx))
    {
        mZoomable->ScrollBy(0, dy);
        return;
    }
    SmartComponent* content = mZoomable->GetContent();
    if (content == nullptr || content->getHeight() <= 0)
        return;
    const auto h = static_cast<float>(content->getHeight());
    // The zoom limit counts from the height the content's element declares.
    const float limit = static_cast<float>(content->GetXmlBounds().getHeight()) * GetScale() * mMaxZoom;
    const float factor = std::min(limit / h, 1.0f + 0.01f * static_cast<float>(p.x - previousX));
    const int height = std::max(static_cast<int>(h * factor), mZoomable->getHeight());
    const int y = content->getY() - static_cast<int>((factor - 1.0f) * static_cast<float>(inEvent.y));
    content->setBounds(content->getX(), y, content->getWidth(), height);
}

juce::Rectangle<int> PianoRuler::MeasureLabel(const std::string& inText) const
{
    const juce::Rectangle<float> bounds = GetTextPart().GetTextBounds(inText, false);
    return {0, 0, juce::roundToInt(bounds.getWidth()), juce::roundToInt(bounds.getHeight())};
}

std::vector<PianoRuler::Label> PianoRuler::Labels() const
{
    std::vector<Label> labels;
    const float keyHeight = static_cast<float>(getHeight()) / static_cast<float>(mNoteCount);
    const int half = getWidth() / 2;
    juce::Rectangle<int> hoverBox;
    if (mHoveredNote >= 0)
    {
        const std::string text = NoteLabel(mHoveredNote);
        const auto size = MeasureLabel(text);
        const auto bottom =
            static_cast<int>(static_cast<float>(mMinimumNote + mNoteCount - mHoveredNote) * keyHeight + 0.5f);
        hoverBox = {0, bottom - (size.getHeight() + 1), size.getWidth(), size.getHeight()};
        labels.push_back({text, {0, bottom - (size.getHeight() + 1), half, size.getHeight() + 1}});
    }
    for (int i = 0; i <= mNoteCount; ++i)
    {
        const int note = mMinimumNote + mNoteCount - i;
        if (((note % 12) + 12) % 12 != 0)
            continue;
        const auto y = static_cast<int>(static_cast<float>(i) * keyHeight + 0.5f);
        const std::string text = NoteLabel(note);
        const auto size = MeasureLabel(text);
        const juce::Rectangle<int> box(0, y - (size.getHeight() + 1), size.getWidth(), size.getHeight());
        if (!box.isEmpty() && !hoverBox.isEmpty() && box.intersects(hoverBox))
            continue;
        labels.push_back({text, {0, y - (size.getHeight() + 1), half, size.getHeight() + 1}});
    }
    return labels;
}

void PianoRuler::PaintBackground(juce::Graphics& g)
{
    const int width = getWidth();
    const float keyHeight = static_cast<float>(getHeight()) / static_cast<float>(mNoteCount);
    const int half = width / 2;
    for (int j = 0; j < mNoteCount; ++j)
    {
        g.setColour(IsBlackKey(NoteOfRow(j)) ? mBlackKeys : mWhiteKeys);
        g.fillRect(juce::Rectangle<float>(static_cast<float>(width) / 2.0f, static_cast<float>(j) * keyHeight,
                                          static_cast<float>(width), keyHeight));
    }
    const juce::Colour text = GetTextColour();
    const juce::Colour stroke = GetBorderPart().GetColour();
    g.setFont(GetTextPart().GetFont());
    juce::Rectangle<int> hoverBox;
    if (mHoveredNote >= 0)
    {
        const std::string label = NoteLabel(mHoveredNote);
        const auto size = MeasureLabel(label);
        const auto bottom =
            static_cast<int>(static_cast<float>(mMinimumNote + mNoteCount - mHoveredNote) * keyHeight + 0.5f);
        g.setColour(text.withAlpha(static_cast<uint8_t>(0xCC)));
        g.drawText(label, juce::Rectangle<int>(0, bottom - (size.getHeight() + 1), half, size.getHeight() + 1),
                   juce::Justification::centredBottom, true);
        hoverBox = {0, bottom - (size.getHeight() + 1), size.getWidth(), size.getHeight()};
        if (width > 0)
        {
            g.setColour(stroke);
            g.fillRect(0, bottom, width, 1);
        }
    }
    for (int i = 0; i <= mNoteCount; ++i)
    {
        const int note = mMinimumNote + mNoteCount - i;
        const int pitchClass = ((note % 12) + 12) % 12;
        const auto y = static_cast<int>(static_cast<float>(i) * keyHeight + 0.5f);
        if (pitchClass == 5 && half < width)
        {
            g.setColour(stroke);
            g.fillRect(half, y, width - half, 1);
        }
        else if (pitchClass == 0)
        {
            const std::string label = NoteLabel(note);
            const auto size = MeasureLabel(label);
            const juce::Rectangle<int> box(0, y - (size.getHeight() + 1), size.getWidth(), size.getHeight());
            int start = 0;
            if (!box.isEmpty() && !hoverBox.isEmpty() && box.intersects(hoverBox))
                start = half;
            else
            {
                g.setColour(text);
                g.drawText(label, juce::Rectangle<int>(0, y - (size.getHeight() + 1), half, size.getHeight() + 1),
                           juce::Justification::centredBottom, true);
            }
            if (start < width)
            {
                g.setColour(stroke);
                g.fillRect(start, y, width - start, 1);
            }
        }
    }
}

// ---- Velocity viewer ----

void VelocityViewer::SetWidgetAttributes(const XmlNode* inNode, const XmlNode* inStyle, SShared& ioShared)
{
    if (inNode != nullptr)
        mNotesHeight = JuceVelmoraLib::AttributeReader(*inNode, inStyle, ioShared).Number("notes-height", 20.0f);
}

bool VelocityViewer::RegisterSlotImpl(const std::string& inName)
{
    if (inName != "SetSelectedVelocityRange")
        return SmartComponent::RegisterSlotImpl(inName);
    RegisterSlot(inName, e_void_int_int,
                 std::function<void(int, int)>([this](int inFirst, int inSecond)
                                               { SetSelectedVelocityRange(inFirst, inSecond); }));
    return true;
}

void VelocityViewer::SetSelectedVelocityRange(int inFirst, int inSecond)
{
    // A pair given high first would push the labels toward each other.
    mFirstVelocity = (inFirst >= 1 && inSecond >= 1) ? std::min(inFirst, inSecond) : inFirst;
    mSecondVelocity = (inFirst >= 1 && inSecond >= 1) ? std::max(inFirst, inSecond) : inSecond;
    repaint();
}

int VelocityViewer::TickOf(int inVelocity) const noexcept
{
    const auto h = static_cast<float>(getHeight());
    const float nh = mNotesHeight * GetScale();
    const float f = static_cast<float>(inVelocity - 1) / 127.0f;
    return static_cast<int>(h - nh / 2.0f - f * (h - nh));
}

void VelocityViewer::PaintBackground(juce::Graphics& g)
{
    const auto w = static_cast<float>(getWidth());
    const auto h = static_cast<float>(getHeight());
    const int va = mFirstVelocity;
    const int vb = mSecondVelocity;
    const auto f = [](int inVelocity) { return static_cast<float>(inVelocity - 1) / 127.0f; };
    const juce::Colour stroke = GetBorderPart().GetColour();
    const auto tick = [&](int inVelocity)
    {
        if (0.8f * w < w)
        {
            g.setColour(stroke);
            g.fillRect(
                juce::Rectangle<float>(0.8f * w, static_cast<float>(TickOf(inVelocity)), w * (1.0f - 0.8f), 1.0f));
        }
    };
    const auto label = [&](int inVelocity, int inTop, int inHeight)
    {
        g.setColour(GetTextColour());
        g.setFont(GetTextPart().GetFont());
        g.drawText(std::to_string(inVelocity),
                   juce::Rectangle<int>(static_cast<int>(0.25f * w), inTop, static_cast<int>(0.7f * w), inHeight),
                   juce::Justification::centredBottom, true);
    };
    if (va >= 1 && va <= 127 && vb == va)
    {
        const float th = GetTextPart().GetTextBounds(std::to_string(va), false).getHeight();
        const int h1 = juce::roundToInt(th) + 1;
        tick(va);
        label(va, static_cast<int>((h - static_cast<float>(h1)) * (1.0f - f(va))), h1);
    }
    else if (vb >= 1 && vb != va && va >= 1 && va <= 127 && vb <= 127)
    {
        const float th = GetTextPart().GetTextBounds(std::to_string(va), false).getHeight();
        const auto h1 = static_cast<int>(th + 1.0f);
        const float ht = h - (th + 1.0f);
        int y1 = static_cast<int>(ht * (1.0f - f(va)));
        int y2 = static_cast<int>(ht * (1.0f - f(vb)));
        tick(va);
        tick(vb);
        if (const int overlap = h1 - (y1 - y2); overlap > 0)
        {
            y1 += overlap / 2;
            y2 -= overlap / 2;
        }
        if (y2 < 0)
        {
            y1 -= y2;
            y2 = 0;
        }
        if (const auto top = static_cast<int>(ht); y1 > top)
        {
            y2 -= y1 - top;
            y1 = top;
        }
        label(va, y1, h1);
        label(vb, y2, h1);
    }
}

} // namespace Velmora::DeclarativeUI
