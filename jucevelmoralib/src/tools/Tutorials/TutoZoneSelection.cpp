#include "jucevelmoralib/src/tools/Tutorials/TutoZoneSelection.h"
#include "jucevelmoralib/src/declarative/AsyncModal.h"
#include "jucevelmoralib/src/declarative/AttributeReader.h"

#include "jucevelmoralib/src/core/DeclarativeUI/SignalConnector.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/declarative/graphics/GLFunctions.h"
#include "jucevelmoralib/src/text/JuceText.h"
#include "jucevelmoralib/src/tools/Tutorials/TutoFocusComponent.h"
#include "jucevelmoralib/src/tools/Tutorials/TutoGLDrawing.h"
#include "jucevelmoralib/src/widgets/ZoomableComponent.h"

#include "basictools/CException.h"
#include "basictools/CLog.h"

#include <cmath>

#undef VELMORA_FILE
#define VELMORA_FILE "jucevelmoralib/src/Tutorials/TutoZoneSelection.cpp"

namespace Velmora::Tutorials {

namespace {

constexpr unsigned int kGlLines = 0x0001;
constexpr int kEdge = 5;

bool Within(int inValue, int inLow, int inHigh)
{
    return inValue >= inLow && inValue < inHigh;
}

juce::MouseCursor::StandardCursorType CursorFor(TutoZoneSelection::DragMode inMode)
{
    switch (inMode)
    {
    case TutoZoneSelection::Move:
        return juce::MouseCursor::DraggingHandCursor;
    case TutoZoneSelection::RightEdge:
        return juce::MouseCursor::RightEdgeResizeCursor;
    case TutoZoneSelection::BottomEdge:
        return juce::MouseCursor::BottomEdgeResizeCursor;
    case TutoZoneSelection::LeftEdge:
        return juce::MouseCursor::LeftEdgeResizeCursor;
    case TutoZoneSelection::TopEdge:
        return juce::MouseCursor::TopEdgeResizeCursor;
    default:
        return juce::MouseCursor::NormalCursor;
    }
}

} // namespace

TutoZoneSelection::TutoZoneSelection(const std::string& inName)
    : SmartComponent(inName), ISmartComponentListener(inName)
{
    SetRendersOpenGL(true);
    // The overlay's snapshot holds the scroll offset it was made with: a scroll makes a new one.
    RegisterSlot("ViewportScrolled", DeclarativeUI::e_void_int, std::function<void(int)>([this](int) { Redraw(); }));
}

TutoZoneSelection::~TutoZoneSelection() = default;

std::unique_ptr<TutoZoneSelection> TutoZoneSelection::Create(const rapidxml::xml_node<>& inNode,
                                                             const std::string& inName,
                                                             DeclarativeUI::SShared& ioShared)
{
    const JuceVelmoraLib::AttributeReader reader(inNode, ioShared);
    auto selection = std::make_unique<TutoZoneSelection>(inName);
    const std::string viewport = reader.Text("viewport");
    if (viewport.empty())
        return selection;
    const auto found = ioShared.GetComponents().find(viewport);
    if (found == ioShared.GetComponents().end() || found->second == nullptr)
        VELMORA_THROW_FILE(inName + ": viewport comp " + viewport + " not found.");
    auto* zoomable = dynamic_cast<JuceVelmoraLib::ZoomableComponent*>(found->second);
    if (zoomable == nullptr)
    {
        VLOG_AT("common", CLog::kWarning, "The main viewport of this plugin is not a zoomable component.");
        return selection;
    }
    DeclarativeUI::SignalConnector connector(*zoomable, *selection);
    if (!connector.CheckConnection("IsScrolling", "ViewportScrolled"))
        VELMORA_THROW_FILE(inName + ": can't connect to signal IsScrolling of zoomable " +
                           zoomable->getName().toStdString());
    selection->SetViewport(zoomable);
    return selection;
}

void TutoZoneSelection::SetViewport(JuceVelmoraLib::ZoomableComponent* inViewport)
{
    mViewport = inViewport;
}

void TutoZoneSelection::SetZones(std::vector<TutoZone> inZones)
{
    mZones = std::move(inZones);
    mSelectedZone.reset();
    mDragMode = NoDrag;
    Redraw();
}

int TutoZoneSelection::ScrollOffset() const
{
    if (mViewport == nullptr || mViewport->GetContent() == nullptr)
        return 0;
    return mViewport->GetViewport().getViewPositionY();
}

TutoZoneSelection::DragMode TutoZoneSelection::RegionAt(const TutoZone& inZone, juce::Point<int> inPoint,
                                                        bool inPressOrder) const
{
    const auto& r = inZone.mScaledRect;
    const int top = r.getY() - ScrollOffset();
    const int bottom = top + r.getHeight();
    const int right = r.getX() + r.getWidth();
    const int px = inPoint.x;
    const int py = inPoint.y;
    const bool move =
        Within(px, r.getX(), right) && Within(py, top + kEdge, top + kEdge + std::max(0, r.getHeight() - 10));
    const bool rightEdge = Within(px, right - kEdge, right + kEdge) && Within(py, top, bottom);
    const bool bottomEdge = Within(px, r.getX(), right) && Within(py, bottom - kEdge, bottom + kEdge);
    const bool leftEdge = Within(px, r.getX() - kEdge, r.getX() + kEdge) && Within(py, top, bottom);
    const bool topEdge = Within(px, r.getX(), right) && Within(py, top - kEdge, top + kEdge);
    if (move)
        return Move;
    if (rightEdge)
        return RightEdge;
    if (bottomEdge)
        return BottomEdge;
    if (inPressOrder)
    {
        if (topEdge)
            return TopEdge;
        if (leftEdge)
            return LeftEdge;
    }
    else
    {
        if (leftEdge)
            return LeftEdge;
        if (topEdge)
            return TopEdge;
    }
    return NoDrag;
}

void TutoZoneSelection::mouseMove(const juce::MouseEvent& inEvent)
{
    if (mZones.empty())
        return;
    const auto point = inEvent.getPosition();
    for (const auto& zone : mZones)
    {
        if (const DragMode region = RegionAt(zone, point, false); region != NoDrag)
        {
            setMouseCursor(CursorFor(region));
            return;
        }
    }
    setMouseCursor(juce::MouseCursor::NormalCursor);
}

void TutoZoneSelection::mouseDown(const juce::MouseEvent& inEvent)
{
    const auto point = inEvent.getPosition();
    mDragMode = NoDrag;
    if (inEvent.mods.isRightButtonDown())
    {
        if (!ShowZoneMenu(0, point))
            mStartPoint = point;
        return;
    }
    for (size_t i = 0; i < mZones.size(); ++i)
    {
        const DragMode mode = RegionAt(mZones[i], point, true);
        if (mode == NoDrag)
            continue;
        mDragMode = mode;
        setMouseCursor(CursorFor(mode));
        mSelectedZone = i;
        mLastDragOffset = {};
        repaint();
        return;
    }
    mStartPoint = point;
}

bool TutoZoneSelection::ShowZoneMenu(size_t inFrom, juce::Point<int> inPoint)
{
    for (size_t i = inFrom; i < mZones.size(); ++i)
    {
        if (RegionAt(mZones[i], inPoint, true) != Move)
            continue;
        juce::PopupMenu menu;
        menu.addItem(1, "Delete");
        juce::PopupMenu ids;
        ids.addItem(2, "None");
        for (int id = 1; id <= 9; ++id)
            ids.addItem(id + 2, juce::String(id));
        menu.addSubMenu("Zone ID", ids);
        juce::Component::SafePointer<TutoZoneSelection> self(this);
        JuceVelmoraLib::PickFromMenu(std::move(menu), juce::PopupMenu::Options().withTargetComponent(this),
                                     [self, i, inPoint](int inResult)
                                     {
                                         if (self == nullptr)
                                             return;
                                         if (inResult == 0)
                                             self->ShowZoneMenu(i + 1, inPoint);
                                         else
                                             self->ApplyMenuResult(i, inResult);
                                     });
        return true;
    }
    return false;
}

void TutoZoneSelection::ApplyMenuResult(size_t inZone, int inResult)
{
    // The zones may have been replaced while the menu was open.
    if (inZone >= mZones.size())
        return;
    if (inResult == 1)
        mZones.erase(mZones.begin() + static_cast<std::ptrdiff_t>(inZone));
    else if (inResult == 2)
        mZones[inZone].mId.clear();
    else if (inResult >= 3 && inResult <= 11)
        mZones[inZone].mId = std::to_string(inResult - 2);
    else
        return;
    mSelectedZone.reset();
    mDragMode = NoDrag;
    Redraw();
}

void TutoZoneSelection::mouseDrag(const juce::MouseEvent& inEvent)
{
    if (!inEvent.mods.isLeftButtonDown() || mDragMode == NoDrag || !mSelectedZone || *mSelectedZone >= mZones.size())
        return;
    const auto offset = inEvent.getOffsetFromDragStart();
    const int dx = offset.x;
    const int dy = offset.y;
    auto& r = mZones[*mSelectedZone].mScaledRect;
    switch (mDragMode)
    {
    case Move:
        r.setPosition(r.getX() + dx - mLastDragOffset.x, r.getY() + dy - mLastDragOffset.y);
        mLastDragOffset = {dx, dy};
        break;
    case RightEdge:
        r.setWidth(r.getWidth() + dx - mLastDragOffset.x);
        mLastDragOffset.x = dx;
        break;
    case BottomEdge:
        r.setHeight(r.getHeight() + dy - mLastDragOffset.y);
        mLastDragOffset.y = dy;
        break;
    case TopEdge:
    {
        const int d = dy - mLastDragOffset.y;
        const int height = r.getHeight() - d;
        r = {r.getX(), r.getY() + d, r.getWidth(), height > 0 ? height : 0};
        mLastDragOffset.y = dy;
        break;
    }
    case LeftEdge:
    {
        const int d = dx - mLastDragOffset.x;
        const int width = r.getWidth() - d;
        r = {r.getX() + d, r.getY(), width > 0 ? width : 0, r.getHeight()};
        mLastDragOffset.x = dx;
        break;
    }
    default:
        return;
    }
    Redraw();
}

void TutoZoneSelection::mouseUp(const juce::MouseEvent& inEvent)
{
    // The released button is still in the modifiers: only left releases count.
    if (!inEvent.mods.isLeftButtonDown())
        return;
    const auto point = inEvent.getPosition();
    if (mDragMode == NoDrag && mStartPoint && *mStartPoint != point)
    {
        const int scroll = ScrollOffset();
        const juce::Point<int> start(mStartPoint->x, mStartPoint->y + scroll);
        const juce::Point<int> end(point.x, point.y + scroll);
        const juce::Rectangle<int> drawn(std::min(start.x, end.x), std::min(start.y, end.y), std::abs(end.x - start.x),
                                         std::abs(end.y - start.y));
        const float scale = GetScale();
        TutoZone zone;
        if (scale > 0.0f)
        {
            zone.mRect = TutoFocusComponent::ScaleRect(drawn, 1.0f / scale);
            zone.mScaledRect = TutoFocusComponent::ScaleRect(zone.mRect, scale);
        }
        mZones.push_back(std::move(zone));
    }
    mStartPoint.reset();
    mDragMode = NoDrag;
    mSelectedZone.reset();
    mLastDragOffset = {};
    setMouseCursor(juce::MouseCursor::NormalCursor);
    Redraw();
}

void TutoZoneSelection::mouseWheelMove(const juce::MouseEvent& inEvent, const juce::MouseWheelDetails& inWheel)
{
    if (mViewport != nullptr)
        if (SmartComponent* content = mViewport->GetContent())
        {
            content->mouseWheelMove(inEvent.getEventRelativeTo(content), inWheel);
            return;
        }
    SmartComponent::mouseWheelMove(inEvent, inWheel);
}

void TutoZoneSelection::Redraw()
{
    RenderSnapshot snapshot;
    snapshot.mWidth = getWidth();
    snapshot.mHeight = getHeight();
    const int scroll = ScrollOffset();
    juce::RectangleList<int> dim;
    if (mViewport != nullptr)
    {
        if (mViewport->GetContent() != nullptr)
            dim.add(mViewport->GetViewport().getViewArea());
    }
    else if (getWidth() > 0 && getHeight() > 0)
        dim.add(getLocalBounds());
    for (const auto& zone : mZones)
    {
        dim.subtract(zone.mScaledRect);
        snapshot.mZones.push_back(zone.mScaledRect.translated(0, -scroll));
    }
    for (const auto& rect : dim)
        snapshot.mDimRects.push_back(rect.translated(0, -scroll));
    {
        std::lock_guard lock(mRenderMutex);
        std::swap(mRenderSnapshot, snapshot);
    }
    TriggerOpenGLRepaint();
    repaint();
}

void TutoZoneSelection::RenderOpenGLWithinParentContext()
{
    std::lock_guard lock(mRenderMutex);
    const auto& snapshot = mRenderSnapshot;
    const auto& gl = JuceVelmoraLib::GL();
    const ScopedPixelProjection projection(snapshot.mWidth, snapshot.mHeight);
    gl.Color4f(0.0f, 0.0f, 0.0f, 125.0f / 255.0f);
    FillGLRects(snapshot.mDimRects);
    gl.Color4f(1.0f, 0.0f, 0.0f, 1.0f);
    gl.LineWidth(3.0f);
    for (const auto& rect : snapshot.mZones)
    {
        const float x = static_cast<float>(rect.getX());
        const float y = static_cast<float>(rect.getY());
        const float r = static_cast<float>(rect.getRight());
        const float b = static_cast<float>(rect.getBottom());
        const float segments[4][4] = {{x, y, r, y}, {x, b, r, b}, {x, y, x, b}, {r, y, r, b}};
        for (const auto& segment : segments)
        {
            gl.Begin(kGlLines);
            gl.Vertex2f(segment[0], segment[1]);
            gl.Vertex2f(segment[2], segment[3]);
            gl.End();
        }
    }
}

void TutoZoneSelection::PaintBackground(juce::Graphics& ioGraphics)
{
    if (mZones.empty())
        return;
    const float side = 40.0f * GetScale();
    // Labels follow the scroll, as the outline and the hit regions do.
    const int scroll = ScrollOffset();
    for (const auto& zone : mZones)
    {
        if (zone.mId.empty())
            continue;
        const float x = static_cast<float>(zone.mScaledRect.getX());
        const float y = static_cast<float>(zone.mScaledRect.getY() - scroll);
        ioGraphics.setColour(juce::Colour(0xFFFF0000u));
        ioGraphics.fillRect(x, y, side, side);
        ioGraphics.setColour(juce::Colour(0xFF000000u));
        ioGraphics.setFont(GetTextPart().GetScaledFont().withPointHeight(side));
        const int box = static_cast<int>(side);
        ioGraphics.drawFittedText(JuceVelmoraLib::ToJuceText(zone.mId), static_cast<int>(x), static_cast<int>(y), box,
                                  box, juce::Justification::centred, 1);
    }
}

} // namespace Velmora::Tutorials
