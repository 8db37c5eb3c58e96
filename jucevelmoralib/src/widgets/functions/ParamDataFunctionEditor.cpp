#include "jucevelmoralib/src/widgets/functions/ParamDataFunctionEditor.h"

#include "jucevelmoralib/src/declarative/GuiVocabulary.h"

#include "basictools/CException.h"

#include <algorithm>

#undef VELMORA_FILE
#define VELMORA_FILE "jucevelmoralib/src/widgets/functions/ParamDataFunctionEditor.cpp"

namespace Velmora::JuceVelmoraLib
{

using DeclarativeUI::IParameterController;

std::unique_ptr<ParamDataFunctionEditor> ParamDataFunctionEditor::Create(const rapidxml::xml_node<>& inNode,
                                                                         const std::string& inName,
                                                                         DeclarativeUI::SShared& ioShared)
{
    return std::make_unique<ParamDataFunctionEditor>(inNode, inName, ioShared);
}

ParamDataFunctionEditor::ParamDataFunctionEditor(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                                 DeclarativeUI::SShared& ioShared)
    : FunctionEditor(inNode, inName, ioShared,
                     {std::string(DeclarativeUI::Vocabulary::kParamDataFunctionEditorParams[0])})
{
    // The record holds 72 points, and its size is the stored format: anything else would be cut
    // short or run past it.
    if (mPointsLimit > FunctionData::kMaxPoints)
        VELMORA_THROW_FILE("[FunctionEditor] points-limit must not exceed " + std::to_string(FunctionData::kMaxPoints));
    if (const IParameterController* data = RoleController(kFunctionData);
        data != nullptr && data->GetDataSize() != FunctionData::kSize)
        VELMORA_THROW_FILE("[FunctionEditor] function-data must hold " + std::to_string(FunctionData::kSize) +
                           " bytes, not " + std::to_string(data->GetDataSize()));
}

ParamDataFunctionEditor::~ParamDataFunctionEditor() = default;

void ParamDataFunctionEditor::OnFunctionChanged()
{
    if (mApplyingParam || !HasRole(kFunctionData))
        return;
    const size_t count = std::min(mPoints.size(), FunctionData::kMaxPoints);
    mFunctionData = FunctionData();
    mFunctionData.mCount = static_cast<uint32_t>(count);
    for (size_t i = 0; i < count; ++i)
        mFunctionData.mPoints[i] = {mPoints[i].mX, mPoints[i].mY, mPoints[i].mTensionNorm};
    const std::array<uint8_t, FunctionData::kSize> bytes = mFunctionData.Encode();
    SetDataOf(RoleId(kFunctionData), bytes.data(), bytes.size(), 0);
}

void ParamDataFunctionEditor::UpdateFromParam(uint32_t inParamId)
{
    if (inParamId == kNoParamId || inParamId != RoleId(kFunctionData))
    {
        const bool wasApplying = mApplyingParam;
        mApplyingParam = true;
        FunctionEditor::UpdateFromParam(inParamId);
        mApplyingParam = wasApplying;
        return;
    }
    mApplyingParam = true;
    ResetPoints(false);
    ClearSelection();
    const IParameterController::DataView view = GetParamController(inParamId).GetDataValue();
    mFunctionData = FunctionData::Decode(view.mData, view.mSize);
    const size_t n = mFunctionData.mCount;
    if (n == 0)
    {
        ResetPoints(true);
        mApplyingParam = false;
        OnFunctionChanged();
        mApplyingParam = true;
    }
    else
    {
        // Stored order is kept as it is: the points are appended, not sorted in.
        std::vector<FunctionPoint>& points = mPoints.Points();
        const int pointSide = static_cast<int>(static_cast<float>(mPoints.mPointSize) * mPoints.mScale);
        const int handleSide = static_cast<int>(static_cast<float>(mPoints.mHandleSize) * mPoints.mScale);
        for (size_t i = 0; i < n; ++i)
        {
            const FunctionDataPoint& stored = mFunctionData.mPoints[i];
            FunctionPoint point;
            point.mIndex = static_cast<int32_t>(i);
            point.mX = stored.mX;
            point.mY = stored.mY;
            point.mTensionNorm = stored.mTension;
            point.mScreen = &mPoints;
            point.mScreenX = mPoints.ScreenXOf(stored.mX);
            point.mScreenY = mPoints.ScreenYOf(stored.mY);
            point.mPoint = std::make_unique<DraggablePoint>("Point", this, static_cast<int>(i),
                                                            juce::Point<int>(), FunctionPoints::kNominalPointSize);
            point.mPoint->setSize(pointSide, pointSide);
            point.mPoint->SetCentrePosition({juce::roundToInt(point.mScreenX), juce::roundToInt(point.mScreenY)});
            point.mSegment = std::make_unique<BendableSegment>("Segment", this, static_cast<int>(i));
            point.mSegment->SetDisplayOnHover(true);
            point.mSegment->setSize(handleSide, handleSide);
            point.mSegment->SetBend((2.0f * stored.mTension - 1.0f) * FunctionPoint::kTensionRange);
            points.push_back(std::move(point));
            mPoints.mLastInserted = i;
        }
        mPoints.Relink();
        for (size_t i = 0; i < n; ++i)
            mPoints.PlaceSegmentHandle(i);
        mPoints.ApplyEdgeVisibility();
        for (size_t i = 0; i < n; ++i)
        {
            FunctionPoint& point = mPoints[i];
            point.mSegment->SetColour(mCurveColour);
            mPointsContainer->addAndMakeVisible(*point.mPoint);
            mPointsContainer->addAndMakeVisible(*point.mSegment);
            point.mSegment->toBack();
        }
        mPoints.ApplyEdgeVisibility();
        Recolour();
    }
    ApplyPointIndexParam(kSustainPoint);
    ApplyPointIndexParam(kLoopStartPoint);
    mCurveDirty = true;
    mApplyingParam = false;
    PublishSnapshot();
}

} // namespace Velmora::JuceVelmoraLib
