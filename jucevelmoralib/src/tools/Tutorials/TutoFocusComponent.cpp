#include "jucevelmoralib/src/tools/Tutorials/TutoFocusComponent.h"
#include "jucevelmoralib/src/declarative/AttributeReader.h"

#include "jucevelmoralib/src/core/DeclarativeUI/SignalConnector.h"
#include "jucevelmoralib/src/declarative/AColour.h"
#include "jucevelmoralib/src/declarative/AFont.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/declarative/graphics/GLFunctions.h"
#include "jucevelmoralib/src/declarative/graphics/OpenGLGraphicalUtility.h"
#include "jucevelmoralib/src/text/JuceText.h"
#include "jucevelmoralib/src/tools/Tutorials/TutoGLDrawing.h"
#include "jucevelmoralib/src/tools/Tutorials/TutoOutline.h"
#include "jucevelmoralib/src/widgets/ATopLevelComponent.h"
#include "jucevelmoralib/src/widgets/ZoomableComponent.h"

#include "basictools/CException.h"
#include "basictools/CLog.h"
#include "basictools/CSingleton.h"

#include <cmath>
#include <limits>

#undef VELMORA_FILE
#define VELMORA_FILE "jucevelmoralib/src/Tutorials/TutoFocusComponent.cpp"

namespace Velmora::Tutorials {

namespace {

using DeclarativeUI::SmartComponent;
using JuceVelmoraLib::ZoomableComponent;

int SaturatingInt(double inValue)
{
    if (inValue <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    if (inValue >= 2147483648.0)
        return std::numeric_limits<int>::max();
    return static_cast<int>(inValue);
}

void SetGlColour(uint32_t inArgb)
{
    const juce::Colour colour(inArgb);
    JuceVelmoraLib::GL().Color4f(colour.getFloatRed(), colour.getFloatGreen(), colour.getFloatBlue(),
                                 colour.getFloatAlpha());
}

} // namespace

TutoFocusComponent::TutoFocusComponent(const std::string& inName, const DeclarativeUI::SShared* inShared)
    : OpenGLRenderedSmartComponent(inName), ISmartComponentListener(inName + "_Listener"), mShared(inShared)
{
    RegisterSlot("ViewportScrolled", DeclarativeUI::e_void_int,
                 std::function<void(int)>([this](int) { UpdateFocus(); }));
    mDimColour = kDimColour;
    mFocusColour = kDefaultFocusColour;
    mLabelTextColour = LabelTextColourFor(mFocusColour);
}

TutoFocusComponent::~TutoFocusComponent()
{
    cancelPendingUpdate();
    for (SmartComponent* component : mFocusedComponents)
        component->RemoveListener(this);
    for (SmartComponent* component : mTopLevelComponents)
        component->RemoveListener(this);
    if (mSidePanel != nullptr)
        mSidePanel->RemoveListener(this);
}

std::unique_ptr<TutoFocusComponent> TutoFocusComponent::Create(const rapidxml::xml_node<>& inNode,
                                                               const std::string& inName,
                                                               DeclarativeUI::SShared& ioShared)
{
    const JuceVelmoraLib::AttributeReader reader(inNode, ioShared);
    auto overlay = std::make_unique<TutoFocusComponent>(inName, &ioShared);
    const std::string colour = reader.Text("focus-color");
    if (!colour.empty())
        overlay->SetFocusColour(JuceVelmoraLib::AColour::ParseColour(ioShared, colour).getARGB());
    const std::string viewport = reader.Text("viewport");
    if (!viewport.empty())
    {
        const auto found = ioShared.GetComponents().find(viewport);
        if (found == ioShared.GetComponents().end() || found->second == nullptr)
            VELMORA_THROW_FILE(inName + ": viewport comp " + viewport + " not found.");
        if (auto* zoomable = dynamic_cast<ZoomableComponent*>(found->second))
        {
            DeclarativeUI::SignalConnector connector(*zoomable, *overlay);
            if (!connector.CheckConnection("IsScrolling", "ViewportScrolled"))
                VELMORA_THROW_FILE(inName + ": can't connect to signal IsScrolling of zoomable " +
                                   zoomable->getName().toStdString());
            overlay->SetViewport(zoomable);
        }
    }
    return overlay;
}

void TutoFocusComponent::CollectTopLevelComponents(SmartComponent* inRoot, std::vector<juce::Component*>& outComponents)
{
    if (inRoot == nullptr)
        return;
    for (const auto& entry : inRoot->GetChildEntries())
    {
        SmartComponent* child = entry.mChild.get();
        if (child == nullptr)
            continue;
        if (dynamic_cast<JuceVelmoraLib::ATopLevelComponent*>(child) != nullptr)
            outComponents.push_back(child);
        CollectTopLevelComponents(child, outComponents);
    }
}

void TutoFocusComponent::AddTopLevelComponent(SmartComponent* inComponent)
{
    if (inComponent == nullptr)
        return;
    inComponent->AddListener(this);
    mTopLevelComponents.insert(inComponent);
}

void TutoFocusComponent::HideTopLevelComponents()
{
    for (SmartComponent* component : mTopLevelComponents)
        if (component->isVisible())
            component->Hide();
}

void TutoFocusComponent::SetZones(const std::vector<TutoZone>& inZones)
{
    mZones = inZones;
    const float scale = Scale();
    mLastScale = scale;
    SmartComponent* root = mShared != nullptr ? mShared->GetRootView() : nullptr;
    for (auto& zone : mZones)
    {
        zone.mScaledRect = ScaleRect(zone.mRect, scale);
        if (zone.mParent.empty())
            zone.mParentComponent = mViewport.getComponent();
        else
            zone.mParentComponent = root != nullptr ? root->GetChild(zone.mParent, true) : nullptr;
    }
    ListenToPlacements();
    mAppliedScroll = 0;
    UpdateFocus();
    repaint();
}

void TutoFocusComponent::SetTooltips(const std::unordered_map<std::string, std::vector<TutoTooltip>>& inTooltips)
{
    mTooltips = inTooltips;
    const float scale = Scale();
    for (auto& [id, list] : mTooltips)
        for (auto& tooltip : list)
            tooltip.mZone.mScaledRect = ScaleRect(tooltip.mZone.mRect, scale);
}

void TutoFocusComponent::SetFocusedComponents(const std::set<SmartComponent*>& inComponents)
{
    for (SmartComponent* component : mFocusedComponents)
        component->RemoveListener(this);
    mFocusedComponents.clear();
    for (SmartComponent* component : inComponents)
    {
        if (component == nullptr)
            continue;
        if (!mTopLevelComponents.contains(component))
            mFocusedComponents.insert(component);
        component->AddListener(this);
    }
    // Dropping the old focus set may have dropped the subscription to a zone's parent too.
    ListenToPlacements();
}

void TutoFocusComponent::SetViewport(ZoomableComponent* inViewport)
{
    mViewport = inViewport;
    ListenToPlacements();
}

void TutoFocusComponent::ListenToPlacements()
{
    // Zones and the viewport cache keep these: their deletion must reach onSmartComponentDeleted.
    if (mViewport != nullptr)
        mViewport->AddListener(this);
    for (const auto& zone : mZones)
        if (zone.mParentComponent != nullptr)
            zone.mParentComponent->AddListener(this);
}

void TutoFocusComponent::SetSidePanel(SmartComponent* inSidePanel)
{
    if (mSidePanel != nullptr)
        mSidePanel->RemoveListener(this);
    mSidePanel = inSidePanel;
    if (inSidePanel != nullptr)
        inSidePanel->AddListener(this);
}

void TutoFocusComponent::SetFocusColour(uint32_t inColour)
{
    mFocusColour = inColour;
    mLabelTextColour = LabelTextColourFor(inColour);
}

juce::Rectangle<int> TutoFocusComponent::ScaleRect(const juce::Rectangle<int>& inRect, float inScale)
{
    const float left = std::floor(static_cast<float>(inRect.getX()) * inScale);
    const float top = std::floor(static_cast<float>(inRect.getY()) * inScale);
    const float right =
        std::ceil((static_cast<float>(inRect.getX()) + static_cast<float>(inRect.getWidth())) * inScale);
    const float bottom =
        std::ceil((static_cast<float>(inRect.getY()) + static_cast<float>(inRect.getHeight())) * inScale);
    const int x = SaturatingInt(left);
    const int y = SaturatingInt(top);
    const int r = SaturatingInt(right);
    const int b = SaturatingInt(bottom);
    return {x, y, SaturatingInt(static_cast<double>(r) - x), SaturatingInt(static_cast<double>(b) - y)};
}

juce::Rectangle<int> TutoFocusComponent::ApplyMarginRule(const juce::Rectangle<int>& inRect, int inWidth, int inHeight)
{
    const int x = inRect.getX();
    const int y = inRect.getY();
    const int dx = x < 5 ? 4 - x : 0;
    const int dy = y < 5 ? 4 - y : 0;
    int w = inRect.getWidth() - dx;
    int h = inRect.getHeight() - dy;
    if (x + inRect.getWidth() - dx >= inWidth - 4)
        w -= 4;
    if (y + inRect.getHeight() - dy >= inHeight - 4)
        h -= 4;
    return {x + dx, y + dy, w, h};
}

uint32_t TutoFocusComponent::LabelTextColourFor(uint32_t inFocusColour)
{
    const uint32_t red = (inFocusColour >> 16) & 0xFFu;
    const uint32_t green = (inFocusColour >> 8) & 0xFFu;
    const uint32_t blue = inFocusColour & 0xFFu;
    const uint32_t brightest = std::max({red, green, blue});
    return static_cast<float>(brightest) * (1.0f / 255.0f) > 0.9f ? 0xFF000000u : 0xFFFFFFFFu;
}

float TutoFocusComponent::Scale() const
{
    return GetScale();
}

juce::Rectangle<int> TutoFocusComponent::AreaInOverlay(const juce::Component& inComponent) const
{
    return getLocalArea(&inComponent, inComponent.getLocalBounds());
}

SmartComponent* TutoFocusComponent::ViewportContent() const
{
    return mViewport != nullptr ? mViewport->GetContent() : nullptr;
}

SmartComponent* TutoFocusComponent::ViewportOf(SmartComponent& inComponent)
{
    const std::string name = inComponent.getName().toStdString();
    if (const auto found = mViewportOfComponent.find(name); found != mViewportOfComponent.end())
        return found->second;
    if (mViewport == nullptr)
        return nullptr;
    for (juce::Component* parent = inComponent.getParentComponent(); parent != nullptr;
         parent = parent->getParentComponent())
    {
        if (parent == mViewport.getComponent())
        {
            mViewportOfComponent[name] = mViewport.getComponent();
            return mViewport.getComponent();
        }
    }
    return nullptr;
}

void TutoFocusComponent::RescaleZones()
{
    const float scale = Scale();
    if (scale == mLastScale)
        return;
    for (auto& zone : mZones)
        zone.mScaledRect = ScaleRect(zone.mRect, scale);
    for (auto& [id, list] : mTooltips)
        for (auto& tooltip : list)
            tooltip.mZone.mScaledRect = ScaleRect(tooltip.mZone.mRect, scale);
    mLastScale = scale;
}

void TutoFocusComponent::ClipZonesToContainers(std::vector<TutoZone>& ioZones, bool inStepZones)
{
    const float scale = Scale();
    for (auto& zone : ioZones)
    {
        if (zone.mParent.empty() || zone.mParentComponent == nullptr)
            continue;
        SmartComponent* parent = zone.mParentComponent;
        const juce::Rectangle<int> parentArea = AreaInOverlay(*parent);
        auto& clipped = zone.mClippedRect;
        if (auto* zoomable = dynamic_cast<ZoomableComponent*>(parent))
        {
            const SmartComponent* content = zoomable->GetContent();
            const int contentY = content != nullptr ? content->getY() : 0;
            if (inStepZones)
                clipped.setY(clipped.getY() + contentY);
            const int top = clipped.getY() - parentArea.getY();
            if (top < 0)
            {
                clipped.setY(parentArea.getY());
                clipped.setHeight(clipped.getHeight() + top);
            }
        }
        else
        {
            clipped.setY(parentArea.getY() + juce::roundToInt(scale * static_cast<float>(zone.mOffsetY)));
        }
        const int bottom = parentArea.getBottom();
        if (clipped.getY() + clipped.getHeight() > bottom)
            clipped.setHeight(bottom - clipped.getY());

        if (zone.mId.empty())
            continue;
        const auto tooltips = mTooltips.find(zone.mId);
        if (tooltips == mTooltips.end())
            continue;
        for (auto& tooltip : tooltips->second)
        {
            tooltip.mZone.mParent = zone.mParent;
            auto& box = tooltip.mZone.mScaledRect;
            if (!tooltip.mHasNoCoords)
            {
                const int d =
                    juce::roundToInt(scale * static_cast<float>(zone.mRect.getY() - tooltip.mZone.mRect.getY()));
                if (d < 0)
                    box.setY(clipped.getY() + clipped.getHeight() - zone.mScaledRect.getHeight() - d);
                else
                    box.setY(clipped.getY() - d);
            }
            else
            {
                const int half = static_cast<int>(mBadgeSize * 0.5f);
                const int above = clipped.getY() - (box.getHeight() + half);
                box.setY(above < 0 ? clipped.getY() + half + clipped.getHeight() : above);
            }
        }
    }
}

void TutoFocusComponent::UpdateFocus()
{
    if (!isVisible())
        return;
    mDirty = false;
    const float scale = Scale();
    mBadgeSize = 40.0f * scale;
    mTooltipFontHeight = 34.0f * scale;
    mOpenZones.clear();
    const int width = getWidth();
    const int height = getHeight();
    const auto addOpen = [&](const juce::Rectangle<int>& inRect)
    { mOpenZones.addWithoutMerging(ApplyMarginRule(inRect, width, height)); };

    std::vector<TutoZone> focused;
    for (SmartComponent* component : mFocusedComponents)
    {
        if (!component->GetWantedVisible())
            continue;
        SmartComponent* viewport = ViewportOf(*component);
        TutoZone zone;
        zone.mRect = zone.mScaledRect = zone.mClippedRect = AreaInOverlay(*component);
        zone.mParent = viewport != nullptr ? viewport->getName().toStdString() : std::string();
        zone.mParentComponent = viewport;
        focused.push_back(std::move(zone));
    }
    ClipZonesToContainers(focused, false);
    for (const auto& zone : focused)
        if (zone.mClippedRect.getWidth() > 0 && zone.mClippedRect.getHeight() > 0)
            addOpen(zone.mClippedRect);

    mTopLevelOpen = false;
    juce::RectangleList<int> topLevel;
    for (SmartComponent* component : mTopLevelComponents)
    {
        if (!component->GetWantedVisible())
            continue;
        topLevel.addWithoutMerging(AreaInOverlay(*component));
        mTooltipsShown = true;
        mTopLevelOpen = true;
    }
    for (const auto& rect : topLevel)
        if (rect.getWidth() > 0 && rect.getHeight() > 0)
            addOpen(rect);

    for (auto& zone : mZones)
        if (!zone.mParent.empty())
            zone.mClippedRect = zone.mScaledRect;
    ClipZonesToContainers(mZones, true);

    const SmartComponent* content = ViewportContent();
    const int scroll = content != nullptr ? mViewport->GetViewport().getViewPositionY() : 0;
    for (auto& zone : mZones)
    {
        if (!zone.mParent.empty())
            continue;
        zone.mScaledRect.setY(zone.mScaledRect.getY() + mAppliedScroll - scroll);
        zone.mClippedRect = zone.mScaledRect;
    }
    for (auto& [id, list] : mTooltips)
        for (auto& tooltip : list)
            if (tooltip.mZone.mParent.empty())
                tooltip.mZone.mScaledRect.setY(tooltip.mZone.mScaledRect.getY() + mAppliedScroll - scroll);

    for (const auto& zone : mZones)
        if (zone.mClippedRect.getWidth() > 0 && zone.mClippedRect.getHeight() > 0)
            addOpen(zone.mClippedRect);
    mOpenZones.consolidate();

    std::vector<std::vector<juce::Point<float>>> outlines;
    mOutline = toOutlinePath(mOpenZones).createPathWithRoundedCorners(kOutlineCornerRadius);
    JuceVelmoraLib::OpenGLGraphicalUtility::PathToPolylines(mOutline, outlines);

    if (mSidePanel != nullptr)
        mOpenZones.addWithoutMerging(AreaInOverlay(*mSidePanel));

    mDimArea.clear();
    if (width > 0 && height > 0)
        mDimArea.add(juce::Rectangle<int>(0, 0, width, height));
    for (const auto& rect : mOpenZones)
    {
        if (mDimArea.isEmpty())
            break;
        mDimArea.subtract(rect);
    }
    if (mTooltipsShown)
        if (const auto found = mTooltips.find(mHoveredZoneId); found != mTooltips.end())
            for (const auto& tooltip : found->second)
                mDimArea.subtract(tooltip.mZone.mScaledRect);

    mAppliedScroll = scroll;
    PublishSnapshot(std::move(outlines));
    repaint();
}

void TutoFocusComponent::PublishSnapshot(std::vector<std::vector<juce::Point<float>>>&& inOutlines)
{
    RenderSnapshot snapshot;
    snapshot.mWidth = getWidth();
    snapshot.mHeight = getHeight();
    snapshot.mFocusColour = mFocusColour;
    for (const auto& rect : mDimArea)
        snapshot.mDimRects.push_back(rect);
    for (const auto& outline : inOutlines)
    {
        std::vector<float> band;
        JuceVelmoraLib::OpenGLGraphicalUtility::PolylineToBandVertices(outline, band, kOutlineWidth);
        snapshot.mOutlineBands.push_back(std::move(band));
    }
    std::lock_guard lock(mRenderMutex);
    std::swap(mRenderSnapshot, snapshot);
}

void TutoFocusComponent::RenderOpenGLUnderTexture()
{
    std::lock_guard lock(mRenderMutex);
    const RenderSnapshot& snapshot = mRenderSnapshot;
    if (snapshot.mWidth <= 0 || snapshot.mHeight <= 0)
        return;
    const ScopedPixelProjection projection(snapshot.mWidth, snapshot.mHeight);
    SetGlColour(mDimColour);
    FillGLRects(snapshot.mDimRects);
    SetGlColour(snapshot.mFocusColour);
    for (const auto& band : snapshot.mOutlineBands)
        JuceVelmoraLib::OpenGLGraphicalUtility::DrawTriangleStrip(band);
}

void TutoFocusComponent::MarkDirty()
{
    mDirty = true;
    // Many layout events within one frame cost one recompute, on this thread.
    triggerAsyncUpdate();
    repaint();
}

void TutoFocusComponent::handleAsyncUpdate()
{
    if (mDirty)
        UpdateFocus();
}

bool TutoFocusComponent::hitTest(int inX, int inY)
{
    std::string key = mHoveredZoneId;
    bool found = false;
    const juce::Point<int> point(inX, inY);
    for (const auto& zone : mZones)
    {
        const auto tooltips = mTooltips.find(zone.mId);
        if (tooltips == mTooltips.end() || !zone.mClippedRect.contains(point))
            continue;
        found = true;
        if (mTopLevelOpen && zone.mId != mHoveredZoneId)
            continue;
        key = zone.mId;
        const juce::Font font = mLabelFont.withPointHeight(mTooltipFontHeight);
        for (auto& tooltip : tooltips->second)
        {
            juce::GlyphArrangement glyphs;
            auto& box = tooltip.mZone.mScaledRect;
            if (!tooltip.mHasNoCoords)
            {
                glyphs.addJustifiedText(font, JuceVelmoraLib::ToJuceText(tooltip.mText), static_cast<float>(box.getX()),
                                        static_cast<float>(box.getY()), static_cast<float>(box.getWidth()),
                                        juce::Justification(36));
                box.setHeight(static_cast<int>(glyphs.getBoundingBox(0, -1, true).getHeight()));
            }
            else
            {
                glyphs.addJustifiedText(font, JuceVelmoraLib::ToJuceText(tooltip.mText),
                                        static_cast<float>(zone.mScaledRect.getX()), 0.0f,
                                        static_cast<float>(zone.mScaledRect.getWidth()), juce::Justification(36));
                const int h = static_cast<int>(glyphs.getBoundingBox(0, -1, true).getHeight());
                const int half = static_cast<int>(mBadgeSize * 0.5f);
                int top = zone.mClippedRect.getY() - h - half;
                if (top < 0)
                    top = zone.mClippedRect.getY() + half + zone.mClippedRect.getHeight();
                box = {zone.mScaledRect.getX(), top, zone.mScaledRect.getWidth(), h};
            }
        }
    }
    if (found && (!mTooltipsShown || key != mHoveredZoneId))
    {
        mTooltipsShown = true;
        mHoveredZoneId = key;
        UpdateFocus();
        repaint();
    }
    else if (!found && mTooltipsShown)
    {
        mTooltipsShown = false;
        UpdateFocus();
        repaint();
    }
    if (mOpenZones.containsPoint(point))
        return false;
    if (mViewport != nullptr)
    {
        auto& bar = mViewport->GetViewport().getVerticalScrollBar();
        if (bar.isVisible() && getLocalArea(&bar, bar.getLocalBounds()).contains(point))
            return false;
    }
    return true;
}

void TutoFocusComponent::visibilityChanged()
{
    OpenGLRenderedSmartComponent::visibilityChanged();
    mAppliedScroll = 0;
    if (mKeyboard != nullptr)
        mKeyboard->GetNormalDrawable().GetBackground().SetColour(
            juce::Colour(isVisible() ? mDimColour : mKeyboardFillColour));
}

void TutoFocusComponent::mouseWheelMove(const juce::MouseEvent& inEvent, const juce::MouseWheelDetails& inWheel)
{
    if (SmartComponent* content = ViewportContent())
        content->mouseWheelMove(inEvent.getEventRelativeTo(content), inWheel);
    else
        OpenGLRenderedSmartComponent::mouseWheelMove(inEvent, inWheel);
}

void TutoFocusComponent::LayoutChildren()
{
    OpenGLRenderedSmartComponent::LayoutChildren();
    mAppliedScroll = 0;
    RescaleZones();
    MarkDirty();
}

void TutoFocusComponent::InitAfterBuild()
{
    OpenGLRenderedSmartComponent::InitAfterBuild();
    if (mShared != nullptr)
    {
        const auto& components = mShared->GetComponents();
        const auto panel = components.find("SidePanel Tabs Container");
        SetSidePanel(panel != components.end() ? panel->second : nullptr);
        const auto keyboard = components.find("Keyboard");
        mKeyboard = keyboard != components.end() ? keyboard->second : nullptr;
        if (mKeyboard != nullptr)
            mKeyboardFillColour = mKeyboard->GetNormalDrawable().GetBackground().GetColour().getARGB();
    }
    try
    {
        mLabelFont = CSingleton<JuceVelmoraLib::AFont>::GetInstance().GetFont(mLabelFontFile);
    }
    catch (const std::exception& exception)
    {
        VLOG_AT("gui", CLog::kWarning, "Tutorial labels use the default font: ", exception.what());
    }
    mLabelTextColour = LabelTextColourFor(mFocusColour);
}

void TutoFocusComponent::PaintDimAreaAndOutline(juce::Graphics& ioGraphics) const
{
    ioGraphics.setColour(juce::Colour(mDimColour));
    for (const auto& rect : mDimArea)
        ioGraphics.fillRect(rect);
    // The band of the render pass: outside the open areas only, so half a stroke twice as wide.
    juce::Graphics::ScopedSaveState clip(ioGraphics);
    if (!ioGraphics.reduceClipRegion(mDimArea))
        return;
    ioGraphics.setColour(juce::Colour(mFocusColour));
    ioGraphics.strokePath(mOutline, juce::PathStrokeType(2.0f * kOutlineWidth));
}

void TutoFocusComponent::PaintBackground(juce::Graphics& ioGraphics)
{
    // Without an OpenGL context the render pass never runs: this paint draws what it would.
    if (GetCachedTexture() == nullptr)
        PaintDimAreaAndOutline(ioGraphics);
    const juce::Font badgeFont = mLabelFont.withPointHeight(mBadgeSize);
    for (const auto& zone : mZones)
    {
        if (zone.mId.empty() || (mTopLevelOpen && zone.mId != mHoveredZoneId))
            continue;
        if (static_cast<int>(mBadgeSize) >= zone.mClippedRect.getHeight())
            continue;
        const juce::Rectangle<float> square(static_cast<float>(zone.mClippedRect.getX() - 3),
                                            static_cast<float>(zone.mClippedRect.getY() - 3), mBadgeSize, mBadgeSize);
        ioGraphics.setColour(juce::Colour(mFocusColour));
        ioGraphics.fillRoundedRectangle(square, 4.0f);
        ioGraphics.setColour(juce::Colour(mLabelTextColour));
        ioGraphics.setFont(badgeFont);
        ioGraphics.drawFittedText(JuceVelmoraLib::ToJuceText(zone.mId), square.toNearestInt(), juce::Justification(36),
                                  1, 0.0f);
    }
    if (!mTooltipsShown)
        return;
    const auto found = mTooltips.find(mHoveredZoneId);
    if (found == mTooltips.end())
        return;
    ioGraphics.setFont(mLabelFont.withPointHeight(mTooltipFontHeight));
    for (const auto& tooltip : found->second)
    {
        ioGraphics.setColour(juce::Colour(mFocusColour));
        ioGraphics.fillRoundedRectangle(tooltip.mZone.mScaledRect.toFloat(), 4.0f);
        ioGraphics.setColour(juce::Colour(mLabelTextColour));
        ioGraphics.drawFittedText(JuceVelmoraLib::ToJuceText(tooltip.mText), tooltip.mZone.mScaledRect,
                                  juce::Justification(36), 5);
    }
}

bool TutoFocusComponent::OnComponentVisibilityChange(SmartComponent*, bool)
{
    RescaleZones();
    MarkDirty();
    return true;
}

void TutoFocusComponent::OnComponentMoved(SmartComponent*)
{
    RescaleZones();
    MarkDirty();
}

void TutoFocusComponent::OnComponentResized(SmartComponent* inComponent)
{
    if (inComponent == nullptr || inComponent != mSidePanel.getComponent())
        return;
    mAppliedScroll = 0;
    RescaleZones();
    MarkDirty();
}

void TutoFocusComponent::OnComponentDeleted(SmartComponent* inComponent)
{
    mFocusedComponents.erase(inComponent);
    mTopLevelComponents.erase(inComponent);
    for (auto& zone : mZones)
        if (zone.mParentComponent == inComponent)
            zone.mParentComponent = nullptr;
    for (auto it = mViewportOfComponent.begin(); it != mViewportOfComponent.end();)
        it = it->second == inComponent ? mViewportOfComponent.erase(it) : std::next(it);
}

} // namespace Velmora::Tutorials
