#include "jucevelmoralib/src/widgets/status/Corners.h"

#include "jucevelmoralib/src/declarative/GuiActions.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/declarative/UIBuilder.h"
#include "jucevelmoralib/src/text/JuceText.h"
#include "jucevelmoralib/src/widgets/WidgetAttributeReader.h"

#include "basictools/CTiming.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace Velmora::JuceVelmoraLib {

using DeclarativeUI::SmartComponent;

juce::Rectangle<int> CornerSizeLimits::Apply(juce::Rectangle<int> inRequest, juce::Rectangle<int> inCurrent) const
{
    // The maximum first, then the minimum: a minimum above the maximum ("min-scale" above 1, a short
    // screen) wins, where std::clamp would have no defined answer.
    const auto limit = [](int inValue, int inMin, int inMax) { return std::max(std::min(inValue, inMax), inMin); };
    int w = limit(inRequest.getWidth(), mMinWidth, mMaxWidth);
    int h = limit(inRequest.getHeight(), mMinHeight, mMaxHeight);
    if (w > 0 && h > 0 && mRatio > 0.0)
    {
        const bool wider = inCurrent.getHeight() > 0 &&
                           std::abs(double(inCurrent.getWidth()) / inCurrent.getHeight()) > std::abs(double(w) / h);
        if (wider)
        {
            w = static_cast<int>(h * mRatio);
            if (w < mMinWidth || w > mMaxWidth)
            {
                w = limit(w, mMinWidth, mMaxWidth);
                h = static_cast<int>(w / mRatio + 0.5);
            }
        }
        else
        {
            h = static_cast<int>(w / mRatio);
            if (h < mMinHeight || h > mMaxHeight)
            {
                h = limit(h, mMinHeight, mMaxHeight);
                w = static_cast<int>(h * mRatio + 0.5);
            }
        }
    }
    return {inRequest.getX(), inRequest.getY(), w, h};
}

// ---- CornerBase ----

namespace {
CornerBase::ScreenBottom& ScreenBottomSlot()
{
    static CornerBase::ScreenBottom sBottom;
    return sBottom;
}

int LowestDisplayBottom()
{
    if (ScreenBottomSlot())
        return ScreenBottomSlot()();
    int bottom = std::numeric_limits<int>::min();
    for (const auto& display : juce::Desktop::getInstance().getDisplays().displays)
        bottom = std::max(bottom, display.userArea.getBottom());
    return bottom == std::numeric_limits<int>::min() ? CornerSizeLimits::kNoLimit : bottom;
}

// The component's top in screen coordinates, through each ancestor's position and transform.
int ScreenTop(const juce::Component& inComponent)
{
    juce::Point<float> point;
    for (const juce::Component* c = &inComponent; c != nullptr; c = c->getParentComponent())
    {
        point += c->getPosition().toFloat();
        if (c->isTransformed())
            point = point.transformedBy(c->getTransform());
        point = point.toInt().toFloat();
        if (c->isOnDesktop())
            break;
    }
    return static_cast<int>(point.y);
}
} // namespace

void CornerBase::SetScreenBottom(ScreenBottom inBottom)
{
    ScreenBottomSlot() = std::move(inBottom);
}

CornerBase::CornerBase(const std::string& inName)
    : SmartComponent(inName), ISmartComponentListener(inName + "_Listener")
{
}

CornerBase::~CornerBase()
{
    if (mListenedParent != nullptr)
        mListenedParent->RemoveListener(this);
}

SmartComponent* CornerBase::ParentSmart() const
{
    return dynamic_cast<SmartComponent*>(getParentComponent());
}

void CornerBase::PlaceInCorner()
{
    if (const auto* parent = getParentComponent())
        setBounds(parent->getWidth() - getWidth(), parent->getHeight() - getHeight(), getWidth(), getHeight());
}

void CornerBase::onSmartComponentResized(SmartComponent* inComponent)
{
    if (inComponent == mListenedParent)
        PlaceInCorner();
}

void CornerBase::InitAfterBuild()
{
    if (SmartComponent* parent = ParentSmart(); parent != nullptr && mListenedParent == nullptr)
    {
        mReferenceWidth = static_cast<float>(parent->getWidth());
        parent->AddListener(this);
        mListenedParent = parent;
    }
}

int CornerBase::AvailableHeight() const
{
    const auto* parent = getParentComponent();
    const int bottom = LowestDisplayBottom();
    if (parent == nullptr || bottom == CornerSizeLimits::kNoLimit)
        return CornerSizeLimits::kNoLimit;
    return bottom - ScreenTop(*parent);
}

void CornerBase::ApplySizeLimits(juce::Rectangle<int> inRequest)
{
    if (auto* parent = getParentComponent())
        parent->setBounds(mLimits.Apply(inRequest, parent->getBounds()));
}

// ---- ScaleCornerComponent ----

ScaleCornerComponent::ScaleCornerComponent(const std::string& inName) : CornerBase(inName)
{
    setMouseCursor(juce::MouseCursor::BottomRightCornerResizeCursor);
}

std::unique_ptr<ScaleCornerComponent> ScaleCornerComponent::Create(const rapidxml::xml_node<>& inNode,
                                                                   const std::string& inName,
                                                                   DeclarativeUI::SShared& ioShared,
                                                                   DeclarativeUI::UIBuilder* inBuilder)
{
    auto corner = std::make_unique<ScaleCornerComponent>(inName);
    if (const AttributeReader own(&inNode, ioShared, false); own.Has("resizers"))
        for (const auto& name : juce::StringArray::fromTokens(ToJuceText(own.Text("resizers")), ",", ""))
            corner->mResizerNames.push_back(name.toStdString());
    corner->mMinScale = WidgetAttributeReader(inNode, ioShared).Number("min-scale", 0.25f);
    if (inBuilder != nullptr)
        corner->mSwitchResolution = [inBuilder, &ioShared](int inIndex)
        {
            if (inIndex >= 0 && static_cast<size_t>(inIndex) < ioShared.mResolutions.size())
                inBuilder->SetResolution(ioShared.mResolutions[static_cast<size_t>(inIndex)].mName);
        };
    for (const auto& resolution : ioShared.mResolutions)
        corner->mResolutionWidths.push_back(resolution.mWidth);
    return corner;
}

void ScaleCornerComponent::InitAfterAllGUILoaded(DeclarativeUI::SShared& ioShared)
{
    mResizers.clear();
    SmartComponent* root = ioShared.GetRootView();
    if (root == nullptr)
        return;
    for (const auto& name : mResizerNames)
        if (auto* resizer = dynamic_cast<IWindowResizer*>(root->GetChild(name, true)))
            mResizers.push_back(resizer);
}

void ScaleCornerComponent::mouseDown(const juce::MouseEvent&)
{
    SmartComponent* parent = ParentSmart();
    if (parent == nullptr)
        return;
    mDragStartBounds = parent->getBounds().toFloat();
    mLimits.mRatio = mDragStartBounds.getHeight() > 0.0f
                         ? std::max(0.0, double(mDragStartBounds.getWidth()) / mDragStartBounds.getHeight())
                         : 0.0;
    parent->SetPaintFromSavedImage(true, true);
    parent->repaint();
    const float s = GetScale();
    const int available = AvailableHeight();
    mLimits.mMinWidth = static_cast<int>(mDragStartBounds.getWidth() * mMinScale / s);
    mLimits.mMinHeight = std::min(static_cast<int>(mDragStartBounds.getHeight() * mMinScale / s), available);
    mLimits.mMaxHeight = std::min(static_cast<int>(mDragStartBounds.getHeight() / s), available);
}

void ScaleCornerComponent::mouseDrag(const juce::MouseEvent& inEvent)
{
    if (ParentSmart() == nullptr)
        return;
    const juce::Point<int> offset = inEvent.getOffsetFromDragStart();
    ApplySizeLimits({0, 0, static_cast<int>(mDragStartBounds.getWidth()) + offset.x,
                     static_cast<int>(mDragStartBounds.getHeight()) + offset.y});
}

int ScaleCornerComponent::NearestResolution() const
{
    const auto* parent = getParentComponent();
    if (parent == nullptr || mReferenceWidth <= 0.0f)
        return 0;
    float total = mReferenceWidth;
    for (IWindowResizer* resizer : mResizers)
        if (auto* button = dynamic_cast<DeclarativeUI::ButtonBase*>(resizer); button != nullptr && button->IsToggled())
            total += static_cast<float>(resizer->GetExtraWidth());
    const float d = static_cast<float>(parent->getWidth()) / total;
    int best = 0;
    for (size_t i = 0; i < mResolutionWidths.size(); ++i)
        if (std::abs(mResolutionWidths[i] / mReferenceWidth - d) <
            std::abs(mResolutionWidths[static_cast<size_t>(best)] / mReferenceWidth - d))
            best = static_cast<int>(i);
    return best;
}

void ScaleCornerComponent::mouseUp(const juce::MouseEvent&)
{
    SmartComponent* parent = ParentSmart();
    if (parent == nullptr)
        return;
    CTiming timing("Reload Cache after ScaleCornerComponent change", "timing", CLog::kInfo, true);
    const int index = NearestResolution();
    const int e = index != 0 ? -10 : 10;
    ApplySizeLimits({0, 0, parent->getWidth() + e, parent->getHeight() + e});
    parent->SetPaintFromSavedImage(false, false);
    if (!mResolutionWidths.empty() && mSwitchResolution)
        mSwitchResolution(index);
}

void ScaleCornerComponent::PaintBackground(juce::Graphics& ioGraphics)
{
    SmartComponent::PaintBackground(ioGraphics);
    const float u = GetScale() * static_cast<float>(GetXmlBounds().getWidth());
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    for (float k : {0.25f, 0.5f, 0.75f})
    {
        ioGraphics.setColour(juce::Colour(0xFF555555u));
        ioGraphics.drawLine(w - k * u, h, w, h - k * u);
        ioGraphics.setColour(juce::Colour(0xFFD3D3D3u));
        ioGraphics.drawLine(w - k * u - 1.0f, h, w, h - k * u - 1.0f);
    }
}

// ---- ResizableCornerComponent ----

ResizableCornerComponent::ResizableCornerComponent(const std::string& inName) : CornerBase(inName) {}

std::unique_ptr<ResizableCornerComponent> ResizableCornerComponent::Create(const rapidxml::xml_node<>& inNode,
                                                                           const std::string& inName,
                                                                           DeclarativeUI::SShared& ioShared)
{
    auto corner = std::make_unique<ResizableCornerComponent>(inName);
    // The node's own attributes only: no style fallback here.
    const AttributeReader own(&inNode, ioShared, false);
    if (own.Has("attached_comp"))
        corner->mAttachedComponentName = own.Raw("attached_comp");
    const std::string mode = own.Raw("mode");
    corner->mKeepRatio = mode == "uniform";
    corner->mFixedWidth = mode == "vertical";
    corner->mFixedHeight = mode == "horizontal";
    if (corner->mFixedWidth)
        corner->setMouseCursor(juce::MouseCursor::BottomEdgeResizeCursor);
    else if (corner->mFixedHeight)
        corner->setMouseCursor(juce::MouseCursor::RightEdgeResizeCursor);
    // Expressions cut to whole pixels, a value no int holds refused; an absent limit keeps its default.
    for (const auto& [name, member] : {std::pair{"resize-min-width", &ResizableCornerComponent::mMinWidth},
                                       std::pair{"resize-min-height", &ResizableCornerComponent::mMinHeight},
                                       std::pair{"resize-max-height", &ResizableCornerComponent::mMaxHeight}})
        (*corner).*member = own.Integer(name, (*corner).*member);
    return corner;
}

void ResizableCornerComponent::mouseDown(const juce::MouseEvent&)
{
    SmartComponent* parent = ParentSmart();
    if (parent == nullptr)
        return;
    mDragStartBounds = parent->getBounds();
    if (mKeepRatio && mDragStartBounds.getHeight() > 0)
        mLimits.mRatio = std::max(0.0, double(mDragStartBounds.getWidth()) / mDragStartBounds.getHeight());
    const float s = GetScale();
    const int available = AvailableHeight();
    mLimits.mMinWidth = static_cast<int>(s * static_cast<float>(mMinWidth));
    mLimits.mMinHeight = std::min(static_cast<int>(s * static_cast<float>(mMinHeight)), available);
    const double maxHeight = double(s) * mMaxHeight;
    mLimits.mMaxHeight = std::min(
        maxHeight >= CornerSizeLimits::kNoLimit ? CornerSizeLimits::kNoLimit : static_cast<int>(maxHeight), available);
}

void ResizableCornerComponent::mouseDrag(const juce::MouseEvent& inEvent)
{
    if (ParentSmart() == nullptr)
        return;
    const juce::Point<int> offset = inEvent.getOffsetFromDragStart();
    juce::Rectangle<int> request = mDragStartBounds;
    if (!mFixedWidth)
        request.setWidth(mDragStartBounds.getWidth() + offset.x);
    if (!mFixedHeight)
        request.setHeight(mDragStartBounds.getHeight() + offset.y);
    ApplySizeLimits(request);
}

void ResizableCornerComponent::mouseUp(const juce::MouseEvent&)
{
    CTiming timing("Reload Cache after ResizableCornerComponent change", "timing", CLog::kInfo, true);
}

void ResizableCornerComponent::PaintBackground(juce::Graphics& ioGraphics)
{
    getLookAndFeel().drawCornerResizer(ioGraphics, getWidth(), getHeight(), isMouseOverOrDragging(),
                                       isMouseButtonDown());
}

} // namespace Velmora::JuceVelmoraLib
