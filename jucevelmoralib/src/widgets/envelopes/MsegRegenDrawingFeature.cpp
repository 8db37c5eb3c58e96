#include "jucevelmoralib/src/widgets/envelopes/MsegRegenDrawingFeature.h"

#include "jucevelmoralib/src/declarative/ALookAndFeel.h"
#include "jucevelmoralib/src/declarative/ParametersAttributes.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/widgets/sliders/features/FeatureSupport.h"

#include "basictools/CSingleton.h"

#include <algorithm>
#include <cmath>

namespace Velmora::JuceVelmoraLib {

namespace {
constexpr juce::juce_wchar kDrawGlyph = 0xE9FE;
constexpr juce::juce_wchar kEraseGlyph = 0xE9F1;
constexpr juce::uint8 kBandAlpha = 0x26;
} // namespace

template <class T>
std::unique_ptr<MsegRegenDrawingFeature<T>> MsegRegenDrawingFeature<T>::Create(const rapidxml::xml_node<>& inNode,
                                                                               const std::string& inName,
                                                                               DeclarativeUI::SShared& ioShared)
{
    return CreateEditorOverParamList<MsegRegenDrawingFeature>(inNode, inName, ioShared);
}

template <class T>
MsegRegenDrawingFeature<T>::MsegRegenDrawingFeature(const std::string& inName,
                                                    DeclarativeUI::IParameterControllerGenerator* inGenerator,
                                                    const std::vector<uint32_t>& inParamIds)
    : T(inName, inGenerator, inParamIds)
{
}

template <class T> MsegRegenDrawingFeature<T>::~MsegRegenDrawingFeature() = default;

template <class T>
void MsegRegenDrawingFeature<T>::InitFromXML(const DeclarativeUI::SParameterAttribute& inParams,
                                             const rapidxml::xml_node<>& inNode, DeclarativeUI::SShared& ioShared)
{
    T::InitFromXML(inParams, inNode, ioShared);
    const std::vector<std::string> names = this->ParameterNames(inParams);
    for (size_t i = 0; i < names.size(); ++i)
    {
        const std::string& name = names[i];
        if (name == "Regen On")
            mRegenOnIndex = static_cast<int>(i);
        else if (name.find("Regen Amount") != std::string::npos)
            mRegenAmountIndex = static_cast<int>(i);
        else if (name == "Drawing Tool")
            mDrawingToolIndex = static_cast<int>(i);
    }
    const JuceVelmoraLib::AttributeReader read(&inNode, ioShared);
    mCursorColour = read.Colour("cursor-color", mCursorColour);
    this->AddEnvelopeListener(this);
}

template <class T> juce::Point<int> MsegRegenDrawingFeature<T>::CentreOrNone(int inIndex) const
{
    if (inIndex < 0 || inIndex >= this->mNumPoints || this->PointAt(inIndex) == nullptr)
        return {-1, -1};
    return this->CentreOf(inIndex);
}

template <class T> void MsegRegenDrawingFeature<T>::InitAfterBuild()
{
    T::InitAfterBuild();
    mPointCentres.clear();
    for (int i = 0; i < this->mNumPoints; ++i)
        mPointCentres.push_back(CentreOrNone(i));
    mDrawCursorImage = MakeCursorImage(kDrawGlyph);
    mEraseCursorImage = MakeCursorImage(kEraseGlyph);
    mDrawCursor = juce::MouseCursor(mDrawCursorImage, kCursorHotSpot.x, kCursorHotSpot.y);
    mEraseCursor = juce::MouseCursor(mEraseCursorImage, kCursorHotSpot.x, kCursorHotSpot.y);
}

template <class T> juce::Image MsegRegenDrawingFeature<T>::MakeCursorImage(juce::juce_wchar inGlyph) const
{
    juce::Image image(juce::Image::ARGB, kCursorSize, kCursorSize, true);
    juce::Graphics g(image);
    g.setImageResamplingQuality(juce::Graphics::highResamplingQuality);
    g.setColour(mCursorColour);
    g.setFont(CSingleton<ALookAndFeel>::GetInstance().GetGlyphFont().withHeight(static_cast<float>(kCursorSize)));
    g.drawSingleLineText(juce::String::charToString(inGlyph), -5, kCursorSize, juce::Justification::left);
    return image;
}

template <class T> void MsegRegenDrawingFeature<T>::ShowToolCursor()
{
    if (mDrawingTool != kNoTool)
        this->setMouseCursor(mDrawCursor);
    else
        this->setMouseCursor(juce::MouseCursor::CrosshairCursor);
}

template <class T> void MsegRegenDrawingFeature<T>::PaintSelectionOverlay(juce::Graphics& ioGraphics)
{
    T::PaintSelectionOverlay(ioGraphics);
    if (mSelection.getWidth() > 0)
    {
        ioGraphics.setColour(mCursorColour.withAlpha(kBandAlpha));
        ioGraphics.fillRect(mSelection);
    }
}

// ---- Mouse ----

template <class T> void MsegRegenDrawingFeature<T>::mouseDown(const juce::MouseEvent& inEvent)
{
    const int downX = juce::roundToInt(inEvent.mouseDownPosition.x);
    mSelection = {downX, 0, 0, this->getHeight()};
    if (inEvent.mods.isRightButtonDown())
    {
        this->setMouseCursor(mEraseCursor);
        return;
    }
    T::mouseDown(inEvent);
    if (mDrawingTool != kNoTool)
        DrawInCell(inEvent);
}

template <class T> void MsegRegenDrawingFeature<T>::mouseDrag(const juce::MouseEvent& inEvent)
{
    if (inEvent.mods.isRightButtonDown())
    {
        const int downX = juce::roundToInt(inEvent.mouseDownPosition.x);
        mSelection = {std::min(downX, inEvent.x), 0,
                      std::abs(juce::roundToInt(inEvent.position.x - inEvent.mouseDownPosition.x)), this->getHeight()};
        this->repaint();
    }
    else if (mDrawingTool != kNoTool)
        DrawInCell(inEvent);
    else
        T::mouseDrag(inEvent);
}

template <class T> void MsegRegenDrawingFeature<T>::mouseUp(const juce::MouseEvent& inEvent)
{
    if (mSelection.getWidth() >= 1)
    {
        std::vector<int> inside;
        for (size_t i = 0; i < mPointCentres.size(); ++i)
            if (mSelection.getX() <= mPointCentres[i].x && mPointCentres[i].x <= mSelection.getRight())
                inside.push_back(static_cast<int>(i));
        std::sort(inside.begin(), inside.end());
        for (auto it = inside.rbegin(); it != inside.rend(); ++it)
            if (*it > 0)
                this->RemovePoint(*it, true);
        mSelection = {};
        this->repaint();
    }
    else
        T::mouseUp(inEvent);
    mLastDrawnCell = -1;
    ShowToolCursor();
}

// ---- Drawing ----

template <class T> float MsegRegenDrawingFeature<T>::CachedSegmentValue(size_t inIndex, int inX) const
{
    const juce::Point<int> a = mPointCentres[inIndex];
    const juce::Point<int> b = mPointCentres[inIndex + 1];
    const auto* segment = this->SegmentAt(static_cast<int>(inIndex));
    const float tension = segment != nullptr ? segment->mTension : 0.0f;
    return IMultiPointEnvelopeEditor::SegmentShape(static_cast<float>(a.x), static_cast<float>(a.y),
                                                   static_cast<float>(b.x), static_cast<float>(b.y), tension,
                                                   static_cast<float>(inX));
}

template <class T> void MsegRegenDrawingFeature<T>::RebuildCell(int inCell, int inX0, int inX1)
{
    const int grid = this->mGridSizeX;
    const int h = this->getHeight();
    const int margin = static_cast<int>(4.0f * this->GetScale());
    const int from = inX0 - margin;
    const int to = inX1 + margin;
    std::vector<int> cell;
    for (size_t i = 0; i < mPointCentres.size(); ++i)
        if (mPointCentres[i].x >= from && mPointCentres[i].x <= to)
            cell.push_back(static_cast<int>(i));

    float ya = 0.0f;
    float yb = 0.0f;
    int t = 0;
    bool foundA = false;
    bool foundB = false;
    for (size_t i = 0; i + 1 < mPointCentres.size(); ++i)
    {
        const int xi = mPointCentres[i].x;
        const int xn = mPointCentres[i + 1].x;
        if (!foundA && xi < from && from <= xn)
        {
            ya = CachedSegmentValue(i, inX0);
            t = static_cast<int>(i);
            foundA = true;
        }
        if (!foundB && xi <= to && to < xn)
        {
            yb = CachedSegmentValue(i, inX1);
            foundB = true;
        }
    }

    while (cell.size() > 4)
    {
        const int before = cell.back() - 1;
        this->RemovePoint(before, true);
        cell.pop_back();
    }
    if (cell.size() < 4)
    {
        const int room = this->mMaxPoints - this->mNumPoints;
        // A cell needs four points; without room for them it is left as it is.
        if (static_cast<int>(4 - cell.size()) > room)
            return;
        while (cell.size() < 4)
        {
            const int inserted = this->InsertPoint(inX0, 0, 0.5f, 0.5f, true);
            if (inserted < 0)
                return;
            cell.push_back((cell.empty() ? t : cell.back()) + 1);
        }
    }
    mCellPoints = cell;
    mLastDrawnCell = inCell;
    this->MovePoint(inX0, inCell == 0 ? h : static_cast<int>(ya), mCellPoints[0], true, false);
    if (inCell != grid - 1)
        this->MovePoint(inX1, static_cast<int>(yb), mCellPoints[3], true, false);
}

template <class T> void MsegRegenDrawingFeature<T>::DrawInCell(const juce::MouseEvent& inEvent)
{
    const int grid = this->mGridSizeX;
    const int w = this->getWidth();
    const int h = this->getHeight();
    // Without a grid there are no cells to draw in.
    if (grid <= 0 || w <= 0)
        return;
    const int c = std::clamp(static_cast<int>(std::floor(static_cast<double>(inEvent.x) * grid / w)), 0, grid - 1);
    const double cw = (1.0 / grid) * w;
    const int x0 = static_cast<int>(c * cw);
    const int x1 = static_cast<int>((c + 1) * cw);
    if (c != mLastDrawnCell)
        RebuildCell(c, x0, x1);
    if (mLastDrawnCell != c || mCellPoints.size() < 4)
        return;
    int y1 = h;
    int y2 = h;
    switch (mDrawingTool)
    {
    case kStep:
        y1 = inEvent.y;
        y2 = inEvent.y;
        break;
    case kRisingRamp:
        y2 = inEvent.y;
        break;
    case kFallingRamp:
        y1 = inEvent.y;
        break;
    default:
        break;
    }
    this->MovePoint(x0, y1, mCellPoints[1], true, false);
    this->MovePoint(x1, y2, mCellPoints[2], true, false);
}

// ---- Parameters ----

template <class T> void MsegRegenDrawingFeature<T>::TakeRegenTargets()
{
    const auto n = static_cast<size_t>(this->mNumPoints);
    mRegenBaseLevels.assign(n, 0.0f);
    mRegenTargetLevels.assign(n, 0.0f);
    for (size_t i = 0; i < n; ++i)
    {
        mRegenBaseLevels[i] = this->mLevels[i];
        if (i + 1 == n && this->mLinkFirstLast)
            mRegenTargetLevels[i] = mRegenBaseLevels[0];
        else
        {
            const auto u = static_cast<float>(mRandomEngine());
            mRegenTargetLevels[i] = this->mLevels[i] - 1.0f + u * 0x1p-31f;
        }
    }
}

template <class T> void MsegRegenDrawingFeature<T>::ApplyRegenAmount(float inAmount)
{
    // The snapshot follows inserts and removals, so it matches the points in use.
    const size_t n =
        std::min({static_cast<size_t>(this->mNumPoints), mRegenBaseLevels.size(), mRegenTargetLevels.size()});
    for (size_t i = 0; i < n; ++i)
    {
        float v =
            std::clamp(mRegenBaseLevels[i] + (mRegenTargetLevels[i] - mRegenBaseLevels[i]) * inAmount, 0.0f, 1.0f);
        if (i + 1 == static_cast<size_t>(this->mNumPoints) && this->mLinkFirstLast)
            v = this->mLevels[0];
        this->mLevels[i] = v;
        this->WritePoint(static_cast<int>(i));
    }
    for (int i = 0; i < this->mNumPoints; ++i)
        this->UpdatePointPosition(i);
    for (int i = 0; i + 1 < this->mNumPoints; ++i)
        this->PlaceSegmentHandle(i);
}

template <class T> void MsegRegenDrawingFeature<T>::UpdateFromParam(uint32_t inParamId)
{
    const auto idOf = [this](int inIndex)
    { return inIndex >= 0 ? this->GetParamIdFromIdx(inIndex) : DeclarativeUI::IViewControlled::kNoParamId; };
    const bool visible = this->isVisible();
    if (mRegenOnIndex >= 0 && visible && inParamId == idOf(mRegenOnIndex))
    {
        const bool on = this->ValueAt(mRegenOnIndex) > 0.5f;
        if (on && !mRegenActive)
            TakeRegenTargets();
        mRegenActive = on;
        return;
    }
    if (mRegenAmountIndex >= 0 && mRegenActive && visible && inParamId == idOf(mRegenAmountIndex))
    {
        const float amount = this->ValueAt(mRegenAmountIndex);
        if (amount != mLastRegenAmount)
            ApplyRegenAmount(amount);
        mLastRegenAmount = amount;
        return;
    }
    if (mDrawingToolIndex >= 0 && inParamId == idOf(mDrawingToolIndex))
    {
        const DeclarativeUI::IParameterController* controller = this->ControllerAt(mDrawingToolIndex);
        mDrawingTool = controller != nullptr ? controller->GetIndex() : kNoTool;
        ShowToolCursor();
        return;
    }
    T::UpdateFromParam(inParamId);
}

// ---- The centre cache ----

template <class T> void MsegRegenDrawingFeature<T>::OnPointAdded(int inIndex)
{
    const juce::Point<int> centre = CentreOrNone(inIndex);
    if (inIndex >= 0 && static_cast<size_t>(inIndex) < mPointCentres.size())
        mPointCentres.insert(mPointCentres.begin() + inIndex, centre);
    else
        mPointCentres.push_back(centre);
    if (mRegenActive && inIndex >= 0 && static_cast<size_t>(inIndex) <= mRegenBaseLevels.size())
    {
        const float level = this->mLevels[static_cast<size_t>(inIndex)];
        mRegenBaseLevels.insert(mRegenBaseLevels.begin() + inIndex, level);
        mRegenTargetLevels.insert(mRegenTargetLevels.begin() + inIndex, level);
    }
}

template <class T> bool MsegRegenDrawingFeature<T>::OnPointRemoving(int inIndex)
{
    if (inIndex < 0 || static_cast<size_t>(inIndex) >= mPointCentres.size())
        return false;
    mPointCentres.erase(mPointCentres.begin() + inIndex);
    if (static_cast<size_t>(inIndex) < mRegenBaseLevels.size())
    {
        mRegenBaseLevels.erase(mRegenBaseLevels.begin() + inIndex);
        mRegenTargetLevels.erase(mRegenTargetLevels.begin() + inIndex);
    }
    return true;
}

template <class T> void MsegRegenDrawingFeature<T>::OnPointMoved(DraggablePoint* /*inPoint*/, int inIndex)
{
    if (inIndex >= 0 && static_cast<size_t>(inIndex) < mPointCentres.size())
        mPointCentres[static_cast<size_t>(inIndex)] = CentreOrNone(inIndex);
}

template class MsegRegenDrawingFeature<BasicMultiPointEnvelopEditor>;
template class MsegRegenDrawingFeature<LoopableMultipointEnvelopEditor>;

} // namespace Velmora::JuceVelmoraLib
