#include "jucevelmoralib/src/widgets/ZoomableComponent.h"

#include "jucevelmoralib/src/core/Utils/XMLUtils.h"
#include "jucevelmoralib/src/declarative/AttributeReader.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/widgets/Flex.h"
#include "jucevelmoralib/src/widgets/buttons/Button.h"

#include "basictools/CException.h"
#include "basictools/xml_tools.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#undef VELMORA_FILE
#define VELMORA_FILE "jucevelmoralib/src/widgets/ZoomableComponent.cpp"

namespace Velmora::JuceVelmoraLib {

using DeclarativeUI::SmartComponent;

namespace {

constexpr uint32_t kDefaultThumb = 0xff6b6b6fu;
constexpr uint32_t kDefaultTrack = 0x00ffffffu;

// Held to the int range: sizes from a description or many zoom steps may go beyond it.
int Trunc(double inValue)
{
    return XMLUtils::TruncateToInt32(inValue);
}

int AtLeastZero(double inValue)
{
    return std::max(0, Trunc(std::round(inValue)));
}

} // namespace

const DeclarativeUI::SlotRow<ZoomableComponent> ZoomableComponent::kSlots[] = {
    {"ChildDraggedY", &ZoomableComponent::ChildDraggedYSlot},
    {"ScrollToTopLeft", &ZoomableComponent::ScrollToTopLeftSlot},
    {"ScrollToBottomRight", &ZoomableComponent::ScrollToBottomRightSlot},
    {"ScrollToProportion", &ZoomableComponent::ScrollToProportionSlot},
};

ZoomableComponent::ZoomableComponent(const std::string& inName, const std::string& inAttachedName, bool inZooming,
                                     bool inStretchWidth, bool inButtonCombos, bool inUseKeyboard)
    : SmartComponent(inName),
      ISmartComponentListener(inName + "_Listener"),
      mZooming(inZooming),
      mStretchWidth(inStretchWidth),
      mButtonCombos(inButtonCombos),
      mUseKeyboard(inUseKeyboard),
      mViewport(inName + "Viewport"),
      mAttachedName(inAttachedName)
{
    RegisterSignal("IsScrolling", DeclarativeUI::e_void_int, &mIsScrolling);
    DeclarativeUI::RegisterSlots(*this, kSlots);
    mViewport.AddListener(this);
    mViewport.setWantsKeyboardFocus(inUseKeyboard);
}

// ---- Slots ----

void ZoomableComponent::ChildDraggedYSlot(int inY)
{
    ChildDraggedY(inY);
}

void ZoomableComponent::ScrollToTopLeftSlot()
{
    ScrollToTopLeft();
}

void ZoomableComponent::ScrollToBottomRightSlot()
{
    ScrollToBottomRight();
}

void ZoomableComponent::ScrollToProportionSlot(double inX, double inY)
{
    ScrollToProportion(inX, inY);
}

ZoomableComponent::~ZoomableComponent()
{
    stopTimer(kScrollingTimer);
    stopTimer(kAutoScrollTimer);
    stopTimer(kDragScrollTimer);
    mViewport.RemoveListener(this);
    for (ZoomableHeader* header : mHeaders)
    {
        mViewport.RemoveListener(header);
        header->ForgetOwner();
    }
    mHeaders.clear();
    // The content stays owned by the child list: the viewport only shows it.
    mViewport.SetViewedComponent(nullptr);
}

std::unique_ptr<ZoomableComponent> ZoomableComponent::Create(const rapidxml::xml_node<>& inNode,
                                                             const std::string& inName,
                                                             DeclarativeUI::SShared& ioShared)
{
    const AttributeReader read(inNode, ioShared);
    const XmlNode* style = read.GetStyle();
    const auto flag = [&](std::string_view inAttribute, bool inDefault) { return read.Flag(inAttribute, inDefault); };
    const auto integer = [&](std::string_view inAttribute) { return read.Integer(inAttribute, 0); };
    const std::string attached = ioShared.BasicShared::SubstituteConstants(
        xml_tools::ValueOf(XMLUtils::RequireAttribute("attached_comp", &inNode, style, inName)));
    if (!read.Text("controller_comp").empty())
        VELMORA_THROW_FILE("Zoomable " + inName + " uses deprecated attribute controller_comp");
    const bool adaptHeight = flag("adapt-to-children-height", false);
    const bool adaptWidth = flag("adapt-to-children-width", false);
    if (adaptHeight && adaptWidth)
        VELMORA_THROW_FILE(inName + " : A zoomable comp can't adapt to children both width and height.");

    auto zoomable =
        std::make_unique<ZoomableComponent>(inName, attached, flag("zooming", true), flag("stretch-width", false),
                                            flag("button-combos", true), flag("use-keyboard", true));
    ZoomableComponent& z = *zoomable;
    z.mAdaptHeight = adaptHeight;
    z.mAdaptWidth = adaptWidth;
    z.mScrollXOnDrag = flag("scroll-x-on-drag", true);
    const std::string shown = read.Text("show-scrollbar");
    bool vertical = true;
    bool horizontal = true;
    if (shown == "vertical")
        horizontal = false;
    else if (shown == "horizontal")
        vertical = false;
    else if (!shown.empty())
        vertical = horizontal = flag("show-scrollbar", true);
    const bool withoutBar = !read.Has("scroll-without-bar") || flag("scroll-without-bar", true);
    z.mViewport.SetScrollbarsShown(vertical, horizontal, withoutBar, withoutBar && z.mScrollXOnDrag);
    z.mViewport.SetAutoHide(flag("v-scrollbar-autohide", true), flag("h-scrollbar-autohide", true));
    // 0: the look-and-feel's width.
    z.mScrollbarThickness = integer("scrollbar-width");
    z.mMaxHeight = integer("max-height");
    z.mMaxWidth = integer("max-width");
    const auto colour = [&](std::string_view inAttribute, uint32_t inDefault)
    {
        const auto* attribute = read.Find(inAttribute);
        return attribute != nullptr ? juce::Colour(ioShared.ParseColour(attribute->value())) : juce::Colour(inDefault);
    };
    const juce::Colour thumb = colour("scrollbar-color", kDefaultThumb);
    const juce::Colour track = colour("scrollbar-bg-color", kDefaultTrack);
    for (juce::ScrollBar* bar : {&z.mViewport.getVerticalScrollBar(), &z.mViewport.getHorizontalScrollBar()})
    {
        bar->setColour(juce::ScrollBar::thumbColourId, thumb);
        bar->setColour(juce::ScrollBar::backgroundColourId, track);
    }
    z.mDefaultScroll = {integer("default-scroll-x"), integer("default-scroll-y")};
    z.mTargetName = read.Text("target_comp");
    z.mForceScrollToEnd = flag("force-scroll-to-end", false);
    z.mResizeOnlyOnScaleChange = flag("resize-comp-only-on-scale-factor-changed", false);
    return zoomable;
}

SmartComponent* ZoomableComponent::GetContent() const
{
    return dynamic_cast<SmartComponent*>(mViewport.getViewedComponent());
}

void ZoomableComponent::InitAfterBuild()
{
    SmartComponent* content = GetChild(mAttachedName, false);
    if (content == nullptr)
        VELMORA_THROW_FILE("ZoomableComponent " + getName().toStdString() + " : undefined attached_comp " +
                           mAttachedName);
    const int index = getIndexOfChildComponent(content);
    removeChildComponent(content);
    mViewport.SetViewedComponent(content);
    addChildComponent(mViewport, index);
    mViewport.setVisible(true);
    mViewport.setBounds(getLocalBounds());
    for (auto [name, slot] : {std::pair{"h_zoom_in", &mZoomIn}, std::pair{"h_zoom_out", &mZoomOut}})
    {
        SmartComponent* child = GetChild(name, false);
        if (child == nullptr)
            continue;
        if (dynamic_cast<Button*>(child) != nullptr)
        {
            child->toFront(false);
            child->AddListener(this);
            *slot = child;
        }
    }
}

void ZoomableComponent::InitAfterAllGUILoaded(DeclarativeUI::SShared& /*ioShared*/)
{
    SetViewPosition(mDefaultScroll);
}

void ZoomableComponent::SetViewPosition(juce::Point<int> inPosition)
{
    if (GetContent() != nullptr)
        mViewport.SetViewPosition(inPosition);
}

juce::Point<int> ZoomableComponent::EndPosition() const
{
    const SmartComponent* content = GetContent();
    if (content == nullptr)
        return {};
    return {std::max(0, content->getWidth() - mViewport.getViewWidth()),
            std::max(0, content->getHeight() - mViewport.getViewHeight())};
}

void ZoomableComponent::ScrollToTopLeft()
{
    SetViewPosition({0, 0});
}

void ZoomableComponent::ScrollToBottomRight()
{
    SetViewPosition(EndPosition());
}

void ZoomableComponent::ScrollToProportion(double inX, double inY)
{
    const juce::Point<int> end = EndPosition();
    SetViewPosition({AtLeastZero(end.x * std::clamp(inX, 0.0, 1.0)), AtLeastZero(end.y * std::clamp(inY, 0.0, 1.0))});
}

void ZoomableComponent::ScrollToTarget()
{
    SmartComponent* content = GetContent();
    if (content == nullptr || mTargetName.empty())
        return;
    SmartComponent* target = content->GetChild(mTargetName);
    if (target == nullptr)
        return;
    const juce::Rectangle<int> area = content->getLocalArea(target, target->getLocalBounds());
    const juce::Point<int> view = mViewport.getViewPosition();
    // Least movement per axis; a target larger than the view shows its start.
    const auto along = [](int inView, int inSize, int inStart, int inLength)
    {
        if (inStart < inView || inLength > inSize)
            return inStart;
        if (inStart + inLength > inView + inSize)
            return inStart + inLength - inSize;
        return inView;
    };
    SetViewPosition({along(view.x, mViewport.getViewWidth(), area.getX(), area.getWidth()),
                     along(view.y, mViewport.getViewHeight(), area.getY(), area.getHeight())});
}

void ZoomableComponent::UpdateScrollRatios()
{
    const SmartComponent* content = GetContent();
    if (content == nullptr)
        return;
    const auto ratio = [](int inPosition, int inContent, int inView) {
        return inContent - inView != 0 ? static_cast<float>(inPosition) / static_cast<float>(inContent - inView) : 0.0f;
    };
    mScrollRatios = {ratio(content->getX(), content->getWidth(), mViewport.getViewWidth()),
                     ratio(content->getY(), content->getHeight(), mViewport.getViewHeight())};
}

void ZoomableComponent::VisibleAreaChanged(const juce::Rectangle<int>& inArea)
{
    if (inArea.getWidth() == getWidth() && inArea.getHeight() == getHeight())
        return;
    UpdateScrollRatios();
    startTimer(kScrollingTimer, 500);
    mIsScrolling(1);
    mScrolling = true;
}

void ZoomableComponent::timerCallback(int inTimerId)
{
    if (inTimerId == kScrollingTimer)
    {
        if (mScrolling)
        {
            mIsScrolling(0);
            mScrolling = false;
        }
        stopTimer(kScrollingTimer);
        return;
    }
    if (inTimerId == kDragScrollTimer)
    {
        SetViewPosition(mViewport.getViewPosition().translated(0, mDragScrollStep));
        return;
    }
    if (inTimerId == kAutoScrollTimer)
    {
        stopTimer(kAutoScrollTimer);
        const juce::Point<int> before = mViewport.getViewPosition();
        SetViewPosition(before.translated(0, mAutoScrollStep));
        if (mViewport.getViewPosition() != before)
            startTimer(kAutoScrollTimer, 20);
    }
}

void ZoomableComponent::ChildDraggedY(int inY)
{
    if (mAutoScrollStep != 0)
    {
        mAutoScrollStep = 0;
        stopTimer(kAutoScrollTimer);
        return;
    }
    if (inY <= 9)
        mAutoScrollStep = -10;
    else if (inY > getHeight() - 10)
        mAutoScrollStep = 10;
    else
        return;
    startTimer(kAutoScrollTimer, 500);
}

void ZoomableComponent::DragAutoScroll(int inY)
{
    const int step = inY >= 0 && inY <= 9 ? -10 : (inY > getHeight() - 10 ? 10 : 0);
    if (step == mDragScrollStep)
        return;
    mDragScrollStep = step;
    if (step == 0)
        stopTimer(kDragScrollTimer);
    else
        startTimer(kDragScrollTimer, 500);
}

void ZoomableComponent::ScrollBy(int inAxis, int inDelta)
{
    SmartComponent* content = GetContent();
    if (content == nullptr)
        return;
    if (inAxis == 1)
        content->setTopLeftPosition(
            std::clamp(content->getX() + inDelta, std::min(0, getWidth() - content->getWidth()), 0), content->getY());
    else
        content->setTopLeftPosition(
            content->getX(), std::clamp(content->getY() + inDelta, std::min(0, getHeight() - content->getHeight()), 0));
    UpdateScrollRatios();
}

void ZoomableComponent::AutoScrollAt(int inX, int inY, int inBorderThickness, int inMaximumSpeed)
{
    // The content lays itself out (and asks to be scrolled) before this component's layout has given
    // the viewport its new size: after a new scale the viewport would scroll against the old one.
    if (mViewport.getBounds() != getLocalBounds())
        mViewport.setBounds(getLocalBounds());
    const juce::Point<int> view = mViewport.getViewPosition();
    mViewport.autoScroll(inX - view.x, inY - view.y, inBorderThickness, inMaximumSpeed);
}

void ZoomableComponent::Zoom(bool inIn, const juce::MouseEvent& inEvent)
{
    SmartComponent* content = GetContent();
    if (content == nullptr)
        return;
    const juce::Rectangle<int> c = content->getBounds();
    const int a = juce::roundToInt(inEvent.getMouseDownX()) - c.getX();
    const int x = inIn ? c.getX() - Trunc(a * 0.1) : c.getX() + Trunc(a * 0.1);
    const int width = std::max(Trunc(c.getWidth() * (inIn ? 1.1 : 0.9)), getWidth());
    content->setBounds(x, c.getY(), width, c.getHeight());
}

void ZoomableComponent::onSmartComponentClicked(SmartComponent* inComponent, const juce::MouseEvent& inEvent)
{
    if (inComponent != nullptr && inComponent == mZoomIn)
        Zoom(true, inEvent);
    else if (inComponent != nullptr && inComponent == mZoomOut)
        Zoom(false, inEvent);
}

void ZoomableComponent::onSmartComponentResized(SmartComponent* /*inComponent*/)
{
    AdaptToChildren();
}

juce::Point<int> ZoomableComponent::TopLevelPosition(const juce::MouseEvent& inEvent) const
{
    juce::Component* top = const_cast<ZoomableComponent*>(this)->getTopLevelComponent();
    return inEvent.getEventRelativeTo(top).getPosition();
}

void ZoomableComponent::mouseDown(const juce::MouseEvent& inEvent)
{
    SmartComponent::mouseDown(inEvent);
    const float desktopScale = juce::Desktop::getInstance().getGlobalScaleFactor();
    mPressPosition = inEvent.getScreenPosition().toFloat() / desktopScale;
    mLastMousePosition = TopLevelPosition(inEvent);
    if (mZooming && (!mButtonCombos || inEvent.mods.isCommandDown()))
    {
        mZoomDragActive = true;
        if (inEvent.source.isMouse())
        {
            auto source = inEvent.source;
            source.enableUnboundedMouseMovement(true, false);
        }
    }
}

void ZoomableComponent::mouseDrag(const juce::MouseEvent& inEvent)
{
    SmartComponent::mouseDrag(inEvent);
    const juce::Point<int> current = TopLevelPosition(inEvent);
    SmartComponent* content = GetContent();
    if (content != nullptr)
    {
        const juce::Rectangle<int> c = content->getBounds();
        double d = current.y - mLastMousePosition.y;
        const bool shift = inEvent.mods.isShiftDown();
        if (mZoomDragActive && mButtonCombos && shift)
        {
            d /= c.getHeight();
            content->setBounds(c.getX(), c.getY() - Trunc(d * (inEvent.getMouseDownY() - c.getY())), c.getWidth(),
                               std::max(Trunc((1.0 + d) * c.getHeight()), getHeight()));
        }
        else if (mZoomDragActive)
        {
            d /= getHeight();
            content->setBounds(c.getX() - Trunc(d * (inEvent.getMouseDownX() - c.getX())), c.getY(),
                               std::max(Trunc((1.0 + d) * c.getWidth()), getWidth()), c.getHeight());
        }
        if (mScrollXOnDrag && (!mZoomDragActive || !mButtonCombos) && !shift)
        {
            const juce::Point<int> view = mViewport.getViewPosition();
            SetViewPosition({mLastMousePosition.x + view.x - current.x, view.y});
        }
    }
    mLastMousePosition = current;
}

void ZoomableComponent::mouseUp(const juce::MouseEvent& inEvent)
{
    SmartComponent::mouseUp(inEvent);
    if (mZoomDragActive)
    {
        const float desktopScale = juce::Desktop::getInstance().getGlobalScaleFactor();
        WarpMouseCursor(inEvent, (mPressPosition * desktopScale).roundToInt(), true);
        mZoomDragActive = false;
    }
    stopTimer(kAutoScrollTimer);
}

void ZoomableComponent::mouseDoubleClick(const juce::MouseEvent& inEvent)
{
    SmartComponent::mouseDoubleClick(inEvent);
    if (inEvent.mods.isCommandDown() && mZooming)
        if (SmartComponent* content = GetContent())
            content->setBounds(0, 0, getWidth(), getHeight());
}

void ZoomableComponent::setVisible(bool inVisible)
{
    SmartComponent::setVisible(inVisible);
    AdaptToChildren();
}

void ZoomableComponent::LayoutChildren()
{
    const float scale = GetScale();
    // Placing the content moves the view; the ratios from before are the ones to restore.
    const juce::Point<float> ratios = mScrollRatios;
    if (!mResizeOnlyOnScaleChange || scale != mLastScale)
        SmartComponent::LayoutChildren();
    mScrollRatios = ratios;
    mLastScale = scale;
    UpdateDrawableBounds();
    mViewport.setBounds(getLocalBounds());
    mViewport.SetScrollBarThickness(Trunc(scale * mScrollbarThickness));
    SmartComponent* content = GetContent();
    if (content == nullptr)
        return;
    const juce::Point<int> end = EndPosition();
    if (mForceScrollToEnd)
        SetViewPosition(end);
    else
        SetViewPosition({AtLeastZero(end.x * -mScrollRatios.x), AtLeastZero(end.y * -mScrollRatios.y)});
    for (ZoomableHeader* header : mHeaders)
    {
        // The base layout put the header back at its record; it follows the view again.
        header->VisibleAreaChanged(mViewport.getViewArea());
        const int width = mViewport.getWidth();
        const int height = mViewport.getHeight();
        switch (header->GetEdge())
        {
        case ZoomableHeader::kTop:
            mViewport.SetCustomVerticalScrollbar(true, header->getHeight(), height - header->getHeight());
            break;
        case ZoomableHeader::kBottom:
            mViewport.SetCustomVerticalScrollbar(true, 0, height - header->getHeight());
            break;
        case ZoomableHeader::kLeft:
            mViewport.SetCustomHorizontalScrollbar(true, header->getWidth(), width - header->getWidth());
            break;
        case ZoomableHeader::kRight:
            mViewport.SetCustomHorizontalScrollbar(true, 0, width - header->getWidth());
            break;
        default:
            break;
        }
    }
    if (mStretchWidth)
    {
        const double current =
            content->getHeight() > 0 ? double(content->getWidth()) / double(content->getHeight()) : -1.0;
        if (mStoredAspectRatio < 0.0 || mStoredAspectRatio != current)
            mAspectRatio = current;
        int width = getWidth();
        if (mViewport.getVerticalScrollBar().isVisible() && mViewport.getHorizontalScrollBar().isVisible())
            width -= mViewport.getVerticalScrollBar().getWidth();
        int height = mAspectRatio > 0.0 ? Trunc(width / mAspectRatio) : content->getHeight();
        if (std::abs(height - getHeight()) <= 2)
            height = getHeight();
        content->setSize(width, height);
        if (mForceScrollToEnd)
            SetViewPosition(EndPosition());
        if (content->getHeight() > 0)
            mStoredAspectRatio = double(content->getWidth()) / double(content->getHeight());
    }
    if (mAdaptHeight || mAdaptWidth)
        AdaptToChildren();
}

void ZoomableComponent::AdaptToChildren()
{
    const SmartComponent* content = GetContent();
    if (content == nullptr || (!mAdaptHeight && !mAdaptWidth))
        return;
    const float scale = GetScale();
    if (mAdaptHeight)
    {
        const int height = std::min(content->getHeight(), Trunc(scale * mMaxHeight));
        if (height != getHeight())
            DeclarativeUI::SetAndRecordLength(*this, height, true);
    }
    else
    {
        const int width = std::min(content->getWidth(), Trunc(scale * mMaxWidth));
        if (width != getWidth())
            DeclarativeUI::SetAndRecordLength(*this, width, false);
    }
}

void ZoomableComponent::UnregisterHeader(ZoomableHeader* inHeader)
{
    mHeaders.erase(std::remove(mHeaders.begin(), mHeaders.end(), inHeader), mHeaders.end());
    mViewport.RemoveListener(inHeader);
}

const AttributesMap& ZoomableComponent::GetAttributesMap() const
{
    static const AttributesMap sMap = [this]
    {
        using Z = ZoomableComponent;
        AttributesMap map("zoomablecomponent", SmartComponent::GetAttributesMap());
        map.Def(
            "scrollbar-width", AttributeType::Int, int32_t(5),
            [](const AttributesHolder& inHolder)
            {
                const auto& self = AttributesMap::Cast<Z>(inHolder);
                return AttributeValue(static_cast<int32_t>(self.mScrollbarThickness * self.GetScale()));
            },
            [](AttributesHolder& ioHolder, const AttributeValue& inValue)
            {
                auto& self = AttributesMap::Cast<Z>(ioHolder);
                const auto value = AttributeCast<int32_t>(inValue);
                self.mViewport.SetScrollBarThickness(value);
                self.mScrollbarThickness = value / self.GetScale();
            });
        const auto colour = [&map](std::string_view inName, int inId, uint32_t inDefault)
        {
            map.Def(
                inName, AttributeType::Colour, juce::Colour(inDefault),
                [inId](const AttributesHolder& inHolder)
                {
                    auto& self = const_cast<Z&>(AttributesMap::Cast<Z>(inHolder));
                    return AttributeValue(self.mViewport.getVerticalScrollBar().findColour(inId));
                },
                [inId](AttributesHolder& ioHolder, const AttributeValue& inValue)
                {
                    auto& self = AttributesMap::Cast<Z>(ioHolder);
                    for (juce::ScrollBar* bar :
                         {&self.mViewport.getVerticalScrollBar(), &self.mViewport.getHorizontalScrollBar()})
                        bar->setColour(inId, AttributeCast<juce::Colour>(inValue));
                });
        };
        colour("scrollbar-color", juce::ScrollBar::thumbColourId, kDefaultThumb);
        colour("scrollbar-bg-color", juce::ScrollBar::backgroundColourId, kDefaultTrack);
        map.DefReadWrite("zooming", &Z::mZooming, true)
            .DefReadWrite("stretch-width", &Z::mStretchWidth, false)
            .DefReadWrite("adapt-to-children-height", &Z::mAdaptHeight, false)
            .DefReadWrite("adapt-to-children-width", &Z::mAdaptWidth, false)
            .DefReadWrite("scroll-x-on-drag", &Z::mScrollXOnDrag, true);
        return map;
    }();
    return sMap;
}

// ZoomableHeader

ZoomableHeader::~ZoomableHeader()
{
    if (mOwner != nullptr)
        mOwner->UnregisterHeader(this);
}

std::unique_ptr<ZoomableHeader> ZoomableHeader::Create(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                                       DeclarativeUI::SShared& ioShared)
{
    // The edge must be the element's own; its text may still come through the constants.
    if (!AttributeReader(&inNode, ioShared, false).Has("fixed-edge"))
        VELMORA_THROW_FILE(inName + " : A zoomable header must have fixed-edge attribute.");
    const std::string edge = AttributeReader(inNode, ioShared).Text("fixed-edge");
    int32_t value = 0;
    if (edge == "top")
        value = kTop;
    else if (edge == "bottom")
        value = kBottom;
    else if (edge == "left")
        value = kLeft;
    else if (edge == "right")
        value = kRight;
    else
        VELMORA_THROW_FILE(
            inName +
            " : zoomable header fixed-edge attribute should be one of \"top\", \"bottom\", \"left\", \"right\".");
    return std::make_unique<ZoomableHeader>(inName, value);
}

void ZoomableHeader::InitAfterAllGUILoaded(DeclarativeUI::SShared& /*ioShared*/)
{
    auto* owner = dynamic_cast<ZoomableComponent*>(getParentComponent());
    if (owner == nullptr)
        throw std::runtime_error("Parent of ZoomableHeader should be a ZoomableComponent");
    mOwner = owner;
    VelmoraViewport& viewport = owner->GetViewport();
    viewport.addAndMakeVisible(this);
    toFront(false);
    viewport.AddListener(this);
    owner->RegisterHeader(this);
    const juce::Rectangle<int> xml = GetXmlBounds();
    mDeclared = xml.isEmpty() ? getBounds() : xml;
}

void ZoomableHeader::VisibleAreaChanged(const juce::Rectangle<int>& /*inArea*/)
{
    if (mOwner == nullptr)
        return;
    VelmoraViewport& viewport = mOwner->GetViewport();
    const float s = GetScale();
    const int thickness = viewport.getScrollBarThickness();
    const juce::ScrollBar& horizontal = viewport.getHorizontalScrollBar();
    const juce::ScrollBar& vertical = viewport.getVerticalScrollBar();
    int x = Trunc(mDeclared.getX() * s);
    int y = Trunc(mDeclared.getY() * s);
    if (mEdge == kTop || mEdge == kBottom)
    {
        x -= Trunc(horizontal.getCurrentRangeStart());
        if (horizontal.isVisible())
        {
            if (mEdge == kTop && !viewport.isHorizontalScrollbarAtBottom())
                y = thickness;
            else if (mEdge == kBottom && viewport.isHorizontalScrollbarAtBottom())
                y -= thickness;
        }
    }
    else
    {
        y -= Trunc(vertical.getCurrentRangeStart());
        if (vertical.isVisible())
        {
            if (mEdge == kLeft && !viewport.isVerticalScrollbarOnTheRight())
                x = thickness;
            else if (mEdge == kRight && viewport.isVerticalScrollbarOnTheRight())
                x -= thickness;
        }
    }
    setBounds(x, y, Trunc(mDeclared.getWidth() * s), Trunc(mDeclared.getHeight() * s));
}

} // namespace Velmora::JuceVelmoraLib
