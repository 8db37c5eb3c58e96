#include "jucevelmoralib/src/widgets/curves/BasicMultiPointEnvelopEditor.h"

#include "jucevelmoralib/src/declarative/ParametersAttributes.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/declarative/UndoHistorySource.h"
#include "jucevelmoralib/src/widgets/curves/CurveBlocks.h"
#include "jucevelmoralib/src/widgets/sliders/features/FeatureSupport.h"

#include "Params/Undo/IUndoSystem.h"
#include "basictools/CException.h"
#include "basictools/stlutils/Numbers.h"
#include "basictools/stlutils/Rounding.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#undef VELMORA_FILE
#define VELMORA_FILE "jucevelmoralib/src/widgets/curves/BasicMultiPointEnvelopEditor.cpp"

namespace Velmora::JuceVelmoraLib {

using DeclarativeUI::IParameterController;

namespace {

// A normalised point index: index / (count - 1), 0 for a single value.
float IndexValue(int inIndex, int inCount)
{
    return inCount <= 1 ? 0.0f : static_cast<float>(inIndex) / static_cast<float>(inCount - 1);
}

} // namespace

BasicMultiPointEnvelopEditor::NotBendableSegment::NotBendableSegment(const std::string& inName,
                                                                     IMultiPointEnvelopeEditor* inOwner, int inIndex)
    : BendableSegment(inName, inOwner, inIndex)
{
    setInterceptsMouseClicks(false, false);
}

std::unique_ptr<BasicMultiPointEnvelopEditor> BasicMultiPointEnvelopEditor::Create(const rapidxml::xml_node<>& inNode,
                                                                                   const std::string& inName,
                                                                                   DeclarativeUI::SShared& ioShared)
{
    return CreateEditorOverParamList<BasicMultiPointEnvelopEditor>(inNode, inName, ioShared);
}

BasicMultiPointEnvelopEditor::BasicMultiPointEnvelopEditor(const std::string& inName,
                                                           DeclarativeUI::IParameterControllerGenerator* inGenerator)
    : BasicMultiPointEnvelopEditor(inName, inGenerator, std::vector<uint32_t>(kListSize, kNoParamId))
{
}

const DeclarativeUI::SlotRow<BasicMultiPointEnvelopEditor> BasicMultiPointEnvelopEditor::kSlots[] = {
    {"ShowRandom", &BasicMultiPointEnvelopEditor::ShowRandom},
    {"LastPtPositionAsked", &BasicMultiPointEnvelopEditor::LastPtPositionAsked},
    {"Status", &BasicMultiPointEnvelopEditor::Status},
    {"SetGridSize", &BasicMultiPointEnvelopEditor::SetGridSizeSlot},
    {"ResetEditedPoint", &BasicMultiPointEnvelopEditor::ResetEditedPoint},
    {"SetEditedPoint", &BasicMultiPointEnvelopEditor::SetEditedPoint},
    {"UpdatingParamBlock", &BasicMultiPointEnvelopEditor::UpdatingParamBlock},
};

BasicMultiPointEnvelopEditor::BasicMultiPointEnvelopEditor(const std::string& inName,
                                                           DeclarativeUI::IParameterControllerGenerator* inGenerator,
                                                           const std::vector<uint32_t>& inParamIds)
    : IMultiPointEnvelopeEditor(inName), IViewControlled(inGenerator, inParamIds, this), mGenerator(inGenerator)
{
    setMouseCursor(juce::MouseCursor::CrosshairCursor);
    using namespace DeclarativeUI;
    DeclarativeUI::RegisterSlots(*this, kSlots);
    RegisterSignal("SendLastPtPosition", e_void_double, &mSendLastPtPosition);
    RegisterSignal("IsFirstPointSelected", e_void_int, &mIsFirstPointSelected);
    RegisterSignal("IsLastPointSelected", e_void_int, &mIsLastPointSelected);
    SetStatus(3);
}

// ---- Slots ----

void BasicMultiPointEnvelopEditor::ShowRandom(int inOn)
{
    if (mShowRandomness == (inOn != 0))
        return;
    mShowRandomness = inOn != 0;
    RebuildPoints(false);
}

void BasicMultiPointEnvelopEditor::LastPtPositionAsked()
{
    EmitLastPointPosition();
}

void BasicMultiPointEnvelopEditor::Status(int inIndex, int inStatus)
{
    if (mEditorIndex == inIndex + 1)
        SetStatus(inStatus);
}

void BasicMultiPointEnvelopEditor::SetGridSizeSlot(double inAmount, double)
{
    SetGridSize(inAmount);
}

void BasicMultiPointEnvelopEditor::ResetEditedPoint()
{
    SelectPoint(0, true);
}

void BasicMultiPointEnvelopEditor::SetEditedPoint(int inIndex)
{
    SelectPoint(inIndex, true);
}

void BasicMultiPointEnvelopEditor::UpdatingParamBlock(int inOn)
{
    mUpdatingParamBlock = inOn > 0;
}

// ---- Parameters ----

IParameterController* BasicMultiPointEnvelopEditor::ControllerAt(int inPosition)
{
    const std::vector<ParamSlot>& slots = GetParamSlots();
    if (inPosition < 0 || static_cast<size_t>(inPosition) >= slots.size())
        return nullptr;
    const ParamSlot& slot = slots[static_cast<size_t>(inPosition)];
    return slot.mParamId == kNoParamId ? nullptr : slot.mController.get();
}

IParameterController* BasicMultiPointEnvelopEditor::ControllerOf(uint32_t inParamId)
{
    return inParamId == kNoParamId ? nullptr : ControllerAt(PositionOf(inParamId));
}

int BasicMultiPointEnvelopEditor::PositionOf(uint32_t inParamId) const
{
    const std::vector<ParamSlot>& slots = GetParamSlots();
    for (size_t i = 0; i < slots.size(); ++i)
        if (slots[i].mParamId == inParamId)
            return static_cast<int>(i);
    return -1;
}

float BasicMultiPointEnvelopEditor::ValueAt(int inPosition)
{
    const IParameterController* controller = ControllerAt(inPosition);
    return controller != nullptr ? controller->GetValue() : 0.0f;
}

uint32_t BasicMultiPointEnvelopEditor::ParamIdAt(int inPosition) const
{
    const std::vector<ParamSlot>& slots = GetParamSlots();
    return inPosition < 0 || static_cast<size_t>(inPosition) >= slots.size()
               ? kNoParamId
               : slots[static_cast<size_t>(inPosition)].mParamId;
}

float BasicMultiPointEnvelopEditor::ValueOf(uint32_t inParamId)
{
    const IParameterController* controller = ControllerOf(inParamId);
    return controller != nullptr ? controller->GetValue() : 0.0f;
}

float BasicMultiPointEnvelopEditor::ReadTimeParamValue(uint32_t inParamId)
{
    return ValueOf(inParamId);
}

float BasicMultiPointEnvelopEditor::ReadLevelParamValue(uint32_t inParamId)
{
    return ValueOf(inParamId);
}

void BasicMultiPointEnvelopEditor::WriteAt(int inPosition, float inValue)
{
    if (IParameterController* controller = ControllerAt(inPosition))
        controller->SetValue(false, inValue);
}

void BasicMultiPointEnvelopEditor::WriteIndexTo(IParameterController* ioController, int inIndex)
{
    if (ioController != nullptr)
        ioController->SetValue(false, IndexValue(inIndex, mMaxPoints));
}

std::vector<std::string> BasicMultiPointEnvelopEditor::ParameterNames(
    const DeclarativeUI::SParameterAttribute& inParams)
{
    // The titles when every parameter has one, else the parameters' own names.
    const std::vector<ParamSlot>& slots = GetParamSlots();
    if (!inParams.mParamNames.empty() && inParams.mParamNames.size() == slots.size())
        return inParams.mParamNames;
    std::vector<std::string> names;
    for (const ParamSlot& slot : slots)
        names.push_back(slot.mController != nullptr && slot.mParamId != kNoParamId ? slot.mController->GetName()
                                                                                   : std::string());
    return names;
}

void BasicMultiPointEnvelopEditor::DiscoverRoles(const std::vector<std::string>& inNames)
{
    const int n = mMaxPoints;
    for (size_t p = 0; p < inNames.size(); ++p)
    {
        const std::string& name = inNames[p];
        const int at = static_cast<int>(p);
        const auto has = [&name](std::string_view inText) { return name.find(inText) != std::string::npos; };
        if (name == "EnvelopLastActivePointIndex")
            mNumPointsParamPos = at;
        else if (has("Edited Point"))
            mEditedPointParamPos = at;
        else if (has("Edited X"))
            mEditedXParamPos = at;
        else if (has("Edited Y"))
            mEditedYParamPos = at;
        else if (has("Feedback Current Phase"))
            mFeedbackPhaseParamPos = at;
        else if (has("Current Phase Position"))
            mPhasePositionParamPos = at;
        else if (has("Bipolar"))
            mBipolarParamPos = at;
        else if (has("Added Point"))
            mAddedPointParamPos = at;
        else if (has("Removed Point"))
            mRemovedPointParamPos = at;
        else if (has("LinkFirstAndLast"))
            mLinkFirstLastParamPos = at;
        else if (has("Scale"))
            mScaleParamPos = at;
        else if (has("Snap To Grid"))
            mSnapToGridParamPos = at;
        else if (name.rfind("RandX", 0) == 0 || (mWithLevel && name.rfind("RandY", 0) == 0))
        {
            // std::stoi of the rest of the name ("RandX3 time" is 3): a name without a number throws
            // its std::invalid_argument.
            const int number = CNumber<int>::Sto(std::string_view(name).substr(5));
            if (mRandomParamPositions.empty())
                mRandomParamPositions.assign(static_cast<size_t>(mWithLevel ? 2 * n : n), -1);
            if (number < 1 || number > n)
                continue;
            const bool time = name[4] == 'X';
            const int entry = !mWithLevel ? number - 1 : time ? 2 * number - 2 : 2 * number - 1;
            mRandomParamPositions[static_cast<size_t>(entry)] = at;
        }
    }
}

void BasicMultiPointEnvelopEditor::InitFromXML(const DeclarativeUI::SParameterAttribute& inParams,
                                               const rapidxml::xml_node<>& inNode, DeclarativeUI::SShared& ioShared)
{
    IMultiPointEnvelopeEditor::InitFromXML(inParams, inNode, ioShared);
    DiscoverRoles(ParameterNames(inParams));
    const JuceVelmoraLib::AttributeReader read(&inNode, ioShared);
    if (read.Has("index"))
        mEditorIndex = read.Integer("index", 1);
    mSustainPointImage = read.Text("sustain-point-img");
    mHasCurves = read.StrictFlag("has-tension", true);
    mDisplayColour = read.Colour("display-color", juce::Colour(0x00000000u));
    mHighlightColour = read.Colour("hl-color", juce::Colour(0x00000000u));
    mActiveSegmentColour = mSegmentColour;
    mLinkFirstLast = read.StrictFlag("link-first-last", false);
    mZeroFirstLast = read.StrictFlag("zero-first-last", false);
    mZeroLastLevel = read.StrictFlag("zero-last-y", false);
    mShowRandomness = read.StrictFlag("show-random", false);
    mDisplayGrid = read.StrictFlag("display-grid", true);
    if (read.Has("magnetism"))
    {
        const float magnetism = read.Number("magnetism", 0.2f);
        if (magnetism >= 0.0f && magnetism <= 0.5f)
            mMagnetism = magnetism;
    }
    mDisplayFeedbackLine = read.StrictFlag("display-feedback-line", false);
    if (mSnapToGridParamPos >= 0)
    {
        if (!read.Has("grid-size"))
            VELMORA_THROW_FILE("Attribute (grid-size) required not defined");
        mGridSizeX = read.Integer("grid-size", -1);
        mGridSizeY = read.Integer("grid-size-y", -1);
    }
    else
    {
        mGridSizeX = -1;
        mGridSizeY = -1;
    }
    mGridColourAlpha = read.Number("grid-color-alpha", mGridColourAlpha);
    mSnapAlphaFactor = read.Number("grid-color-alpha-snap-to-grid-factor", mSnapAlphaFactor);
    mQuarterLineAlphaFactor = read.Number("grid-color-alpha-quarter-line-factor", mQuarterLineAlphaFactor);
    mInvertLinkParam = read.Flag("invert-link-param", false);
    BuildParamPositionLists();
}

void BasicMultiPointEnvelopEditor::BuildParamPositionLists()
{
    const int n = mMaxPoints;
    mPointParamPositions.clear();
    for (int i = 0; i < n; ++i)
    {
        if (mWithLevel)
        {
            mPointParamPositions.push_back(2 * i);
            mPointParamPositions.push_back(2 * i + 1);
        }
        else
            mPointParamPositions.push_back(i);
    }
    if (n < 2)
        throw CException("BasicMultiPointEnvelopEditor needs at least 2 points", __func__, __LINE__);
    mSegmentParamPositions.clear();
    if (mHasCurves)
    {
        for (int i = 0; i + 1 < n; ++i)
            mSegmentParamPositions.push_back(2 * n + i);
        if (mSegmentParamPositions.empty())
            throw CException("BasicMultiPointEnvelopEditor needs at least 1 segment", __func__, __LINE__);
    }
}

int BasicMultiPointEnvelopEditor::ReadNumPoints()
{
    const IParameterController* controller = ControllerAt(mNumPointsParamPos);
    return controller != nullptr ? controller->GetIndex() + 1 : mMinPoints;
}

float BasicMultiPointEnvelopEditor::ReadPointTime(int inIndex)
{
    const auto at = static_cast<size_t>(mWithLevel ? 2 * inIndex : inIndex);
    return at < mPointParamPositions.size() ? ReadTimeParamValue(ParamIdAt(mPointParamPositions[at])) : 0.0f;
}

float BasicMultiPointEnvelopEditor::ReadPointLevel(int inIndex)
{
    if (!mWithLevel)
        return 0.5f;
    const auto at = static_cast<size_t>(2 * inIndex + 1);
    return at < mPointParamPositions.size() ? ReadLevelParamValue(ParamIdAt(mPointParamPositions[at])) : 0.0f;
}

float BasicMultiPointEnvelopEditor::ReadSegmentCurve(int inIndex)
{
    if (!mHasCurves)
        return 0.5f;
    const auto at = static_cast<size_t>(inIndex);
    return at < mSegmentParamPositions.size() ? ValueAt(mSegmentParamPositions[at]) : 0.5f;
}

float BasicMultiPointEnvelopEditor::ReadPointTimeRandomness(int inIndex)
{
    const auto at = static_cast<size_t>(mWithLevel ? 2 * inIndex : inIndex);
    if (at >= mRandomParamPositions.size() || mRandomParamPositions[at] == -1)
        return 0.0f;
    return ValueAt(mRandomParamPositions[at]);
}

float BasicMultiPointEnvelopEditor::ReadPointLevelRandomness(int inIndex)
{
    const auto at = static_cast<size_t>(2 * inIndex + 1);
    if (!mWithLevel || at >= mRandomParamPositions.size() || mRandomParamPositions[at] == -1)
        return 0.0f;
    return ValueAt(mRandomParamPositions[at]);
}

void BasicMultiPointEnvelopEditor::WritePoint(int inIndex)
{
    if (inIndex < 0 || inIndex >= mMaxPoints)
        return;
    const auto i = static_cast<size_t>(inIndex);
    WriteAt(mPointParamPositions[mWithLevel ? 2 * i : i], mTimes[i]);
    if (mWithLevel)
        WriteAt(mPointParamPositions[2 * i + 1], mLevels[i]);
    if (inIndex == mSelectedPointIndex)
    {
        WriteEditedX();
        if (mWithLevel)
            WriteEditedY();
    }
}

void BasicMultiPointEnvelopEditor::WriteNumPoints()
{
    WriteAt(mNumPointsParamPos, IndexValue(mNumPoints - 1, mMaxPoints));
}

void BasicMultiPointEnvelopEditor::WriteSegmentCurve(int inIndex)
{
    if (inIndex < 0 || inIndex >= static_cast<int>(mCurves.size()) || SegmentAt(inIndex) == nullptr)
        return;
    mCurves[static_cast<size_t>(inIndex)] = CurveOfTension(SegmentAt(inIndex)->mTension);
    if (mHasCurves && static_cast<size_t>(inIndex) < mSegmentParamPositions.size())
        WriteAt(mSegmentParamPositions[static_cast<size_t>(inIndex)], mCurves[static_cast<size_t>(inIndex)]);
}

void BasicMultiPointEnvelopEditor::WritePointRandomness(int inIndex)
{
    const auto time = static_cast<size_t>(mWithLevel ? 2 * inIndex : inIndex);
    if (inIndex < 0 || inIndex >= mMaxPoints)
        return;
    if (time < mRandomParamPositions.size() && mRandomParamPositions[time] != -1)
        WriteAt(mRandomParamPositions[time], mTimeRandomness[static_cast<size_t>(inIndex)]);
    if (mWithLevel && time + 1 < mRandomParamPositions.size() && mRandomParamPositions[time + 1] != -1)
        WriteAt(mRandomParamPositions[time + 1], mLevelRandomness[static_cast<size_t>(inIndex)]);
}

void BasicMultiPointEnvelopEditor::WriteAddedPoint(int inIndex)
{
    WriteAt(mAddedPointParamPos, IndexValue(inIndex + 1, mMaxPoints));
}

void BasicMultiPointEnvelopEditor::WriteRemovedPoint(int inIndex)
{
    WriteAt(mRemovedPointParamPos, IndexValue(inIndex + 1, mMaxPoints));
}

void BasicMultiPointEnvelopEditor::Commit(const std::string& inWhat, int inIndex, bool inAdded)
{
    IUndoSystem* undo = DeclarativeUI::UndoSystemOf(mGenerator);
    const bool opened = undo != nullptr && !undo->IsInTransaction();
    if (opened)
        undo->BeginTransaction(getName().toStdString() + inWhat, 1);
    // The transaction this call opened is closed whatever the writes do.
    struct Closer
    {
        IUndoSystem* mUndo;
        ~Closer()
        {
            if (mUndo != nullptr)
                mUndo->EndTransaction(true);
        }
    } closer{opened ? undo : nullptr};
    if (inAdded)
        IMultiPointEnvelopeEditor::CommitPointAdded(inIndex);
    else
        IMultiPointEnvelopeEditor::CommitPointRemoved(inIndex);
}

void BasicMultiPointEnvelopEditor::CommitPointAdded(int inIndex)
{
    Commit(" : Adding Point", inIndex, true);
}

void BasicMultiPointEnvelopEditor::CommitPointRemoved(int inIndex)
{
    Commit(" : Removing Point", inIndex, false);
}

bool BasicMultiPointEnvelopEditor::CanRemoveLastPoint()
{
    return !mConstrainedLastPoint && !mLinkFirstLast && !mZeroFirstLast && !mZeroLastLevel;
}

void BasicMultiPointEnvelopEditor::WriteEditedX()
{
    if (mSelectedPointIndex >= 0 && mSelectedPointIndex < mMaxPoints)
        WriteAt(mEditedXParamPos, mTimes[static_cast<size_t>(mSelectedPointIndex)]);
}

void BasicMultiPointEnvelopEditor::WriteEditedY()
{
    if (mSelectedPointIndex >= 0 && mSelectedPointIndex < mMaxPoints)
        WriteAt(mEditedYParamPos, mLevels[static_cast<size_t>(mSelectedPointIndex)]);
}

void BasicMultiPointEnvelopEditor::WriteEditedPoint()
{
    IParameterController* controller = ControllerAt(mEditedPointParamPos);
    if (controller == nullptr)
        return;
    const float value = IndexValue(mSelectedPointIndex, controller->GetItemCount());
    if (value != controller->GetValue())
        controller->SetValue(false, value);
    if (auto* signal = GetDiscreteSignal())
        (*signal)(mSelectedPointIndex);
}

bool BasicMultiPointEnvelopEditor::IsBusy(bool& outPresetBusy)
{
    const std::vector<ParamSlot>& slots = GetParamSlots();
    const auto main =
        std::find_if(slots.begin(), slots.end(), [](const ParamSlot& inSlot) { return inSlot.mController != nullptr; });
    if (main == slots.end())
    {
        outPresetBusy = false;
        return false;
    }
    outPresetBusy = main->mController->IsPresetManagerBusy();
    return main->mController->IsControllerBusy();
}

void BasicMultiPointEnvelopEditor::ApplyLevelToOtherEnd(int inIndex)
{
    const int last = mNumPoints - 1;
    const int other = inIndex == 0 ? last : inIndex == last ? 0 : -1;
    if (other < 0 || other == inIndex)
        return;
    const auto o = static_cast<size_t>(other);
    if (mLevels[o] == mLevels[static_cast<size_t>(inIndex)])
        return;
    mLevels[o] = mLevels[static_cast<size_t>(inIndex)];
    WritePoint(other);
    UpdatePointPosition(other);
    EmitPointMoved(other);
}

void BasicMultiPointEnvelopEditor::UpdateFromParam(uint32_t inParamId)
{
    if (!mInitialised || inParamId == kNoParamId)
        return;
    bool presetBusy = false;
    const bool busy = IsBusy(presetBusy);
    const int position = PositionOf(inParamId);
    if (position < 0)
        return;
    const auto is = [position](int inRole) { return inRole >= 0 && inRole == position; };
    IParameterController* bound = ControllerAt(position);
    if (bound == nullptr)
        return;
    IParameterController& controller = *bound;
    const float value = controller.GetValue();
    const int last = mNumPoints - 1;
    if (is(mNumPointsParamPos))
    {
        SetNumPoints(ReadNumPoints());
        repaint();
    }
    else if (is(mEditedPointParamPos) && !busy)
    {
        const int f = controller.GetIndex();
        if (f >= 0 && f < mNumPoints)
        {
            SelectPoint(f, false);
            mSavedSelectedIndex = f;
        }
        else
        {
            const int g = std::max(f, 1) - 1;
            SelectPoint(g, false);
            mSavedSelectedIndex = g;
            WriteEditedPoint();
        }
    }
    else if (is(mEditedXParamPos) && !busy)
    {
        const int s = mSelectedPointIndex;
        // A shrink keeps the selection, which may then name no point in use: nothing to move.
        if (!isShowing() || s < 0 || s > last)
            return;
        const auto k = static_cast<size_t>(s);
        float v = value;
        if (s == 0)
            v = 0.0f;
        else if (mConstrainedLastPoint && s == last)
            v = 1.0f;
        else if (!(mUsingRates && mXRelative))
        {
            const float low = mTimes[k - 1];
            const float high = s == last ? 1.0f : mTimes[k + 1];
            if (v < low || v > high)
            {
                WriteEditedX();
                v = std::clamp(v, low, high);
            }
        }
        mTimes[k] = v;
        UpdatePointPosition(s);
        EmitPointMoved(s);
        WriteAt(mPointParamPositions[mWithLevel ? 2 * k : k], mTimes[k]);
        if (mUsingRates && mXRelative)
            for (int j = s; j < mNumPoints; ++j)
                UpdatePointPosition(j);
    }
    else if (is(mEditedYParamPos) && !busy)
    {
        const int s = mSelectedPointIndex;
        if (!isShowing() || !mWithLevel || s < 0 || s > last)
            return;
        const auto k = static_cast<size_t>(s);
        float v = value;
        if (mZeroFirstLast && (s == 0 || s == last))
            v = mBipolar ? 0.5f : 0.0f;
        mLevels[k] = v;
        UpdatePointPosition(s);
        EmitPointMoved(s);
        WriteAt(mPointParamPositions[2 * k + 1], mLevels[k]);
    }
    else if (is(mFeedbackPhaseParamPos))
    {
        const juce::Rectangle<float> before = GetFeedbackMarkerBounds();
        mFeedbackSegment = static_cast<uint64_t>(std::max(controller.GetIndex(), 0));
        RepaintMarker(before);
    }
    else if (is(mPhasePositionParamPos))
    {
        const juce::Rectangle<float> before = GetFeedbackMarkerBounds();
        mFeedbackPosition = value;
        RepaintMarker(before);
    }
    else if (is(mBipolarParamPos))
        SetBipolar(value > 0.0f);
    else if (is(mLinkFirstLastParamPos))
    {
        const bool on = (value > 0.0f) != mInvertLinkParam;
        if (on && !mLinkFirstLast && mNumPoints > 1)
        {
            const auto l = static_cast<size_t>(last);
            if (mLevelRandomness[l] != mLevelRandomness[0])
            {
                mLevelRandomness[l] = mLevelRandomness[0];
                WritePointRandomness(last);
            }
            if (mLevels[l] != mLevels[0])
            {
                mLevels[l] = mLevels[0];
                WritePoint(last);
                UpdatePointPosition(last);
                EmitPointMoved(last);
            }
        }
        mLinkFirstLast = on;
    }
    else if (is(mSnapToGridParamPos))
    {
        mSnapToGrid = value > 0.0f;
        repaint();
    }
    else if (is(mScaleParamPos))
        SetDisplayLevel(2.0f * value - 1.0f);
    else if (const auto segment = std::find(mSegmentParamPositions.begin(), mSegmentParamPositions.end(), position);
             segment != mSegmentParamPositions.end())
    {
        const int k = static_cast<int>(segment - mSegmentParamPositions.begin());
        if (BendableSegment* handle = SegmentAt(k))
        {
            mCurves[static_cast<size_t>(k)] = value;
            handle->mTension = TensionOfCurve(value);
            PlaceSegmentHandle(k);
            UpdateCurvePath();
        }
    }
    else if (const auto point = std::find(mPointParamPositions.begin(), mPointParamPositions.end(), position);
             point != mPointParamPositions.end())
    {
        const int u = static_cast<int>(point - mPointParamPositions.begin());
        const int s = mWithLevel ? u / 2 : u;
        if (s >= mNumPoints)
            return;
        const auto k = static_cast<size_t>(s);
        const bool timePosition = !mWithLevel || u % 2 == 0;
        mTimes[k] = ReadPointTime(s);
        mLevels[k] = ReadPointLevel(s);
        if (!busy)
        {
            if (!mXRelative && !mUsingRates && mConstrainedLastPoint && s > 0 && s < last && mTimes[k] < mTimes[k - 1])
            {
                mTimes[k] = mTimes[k - 1];
                WriteAt(mPointParamPositions[mWithLevel ? 2 * k : k], mTimes[k]);
            }
            if (mWithLevel && mZeroLastLevel && s == last && mLevels[k] != 0.0f)
            {
                mLevels[k] = 0.0f;
                WriteAt(mPointParamPositions[2 * k + 1], 0.0f);
            }
        }
        if (mLinkFirstLast && mWithLevel && !timePosition)
            ApplyLevelToOtherEnd(s);
        UpdatePointPosition(s);
        EmitPointMoved(s);
        if (mXRelative || mUsingRates)
            for (int j = s; j < mNumPoints; ++j)
                UpdatePointPosition(j);
        if (!mUpdatingParamBlock && s == mSelectedPointIndex && !busy && !presetBusy)
        {
            if (timePosition)
            {
                if (IParameterController* edited = ControllerAt(mEditedXParamPos);
                    edited != nullptr && edited->GetValue() != mTimes[k])
                    WriteEditedX();
            }
            else if (IParameterController* edited = ControllerAt(mEditedYParamPos);
                     edited != nullptr && edited->GetValue() != mLevels[k])
                WriteEditedY();
        }
        repaint();
    }
    else if (const auto random = std::find(mRandomParamPositions.begin(), mRandomParamPositions.end(), position);
             random != mRandomParamPositions.end())
    {
        const int r = static_cast<int>(random - mRandomParamPositions.begin());
        const int t = mWithLevel ? r / 2 : r;
        if (t >= mNumPoints)
            return;
        const auto k = static_cast<size_t>(t);
        mTimeRandomness[k] = ReadPointTimeRandomness(t);
        mLevelRandomness[k] = ReadPointLevelRandomness(t);
        const bool timeRandomness = !mWithLevel || r % 2 == 0;
        if (timeRandomness && (t == 0 || (mConstrainedLastPoint && t == last)) && mTimeRandomness[k] != 0.0f)
        {
            mTimeRandomness[k] = 0.0f;
            WritePointRandomness(t);
        }
        if (!timeRandomness && mLinkFirstLast && (t == 0 || t == last))
        {
            const int other = t == 0 ? last : 0;
            const auto o = static_cast<size_t>(other);
            if (other != t && mLevelRandomness[o] != mLevelRandomness[k])
            {
                mLevelRandomness[o] = mLevelRandomness[k];
                WritePointRandomness(other);
                UpdatePointPosition(other);
            }
        }
        UpdatePointPosition(t);
    }
}

void BasicMultiPointEnvelopEditor::RepaintMarker(juce::Rectangle<float> inBefore)
{
    const juce::Rectangle<int> area = getLocalBounds();
    for (const juce::Rectangle<float> bounds : {inBefore, GetFeedbackMarkerBounds()})
    {
        const juce::Rectangle<int> clipped = bounds.getSmallestIntegerContainer().getIntersection(area);
        if (!clipped.isEmpty())
            repaint(clipped);
    }
}

void BasicMultiPointEnvelopEditor::SetStatus(int inStatus)
{
    mStatus = inStatus;
    if (inStatus != 0)
        toFront(false);
    else
        toBack();
    mEditable = inStatus == 3;
    for (auto& point : mPoints)
        point->setEnabled(mEditable);
    for (auto& segment : mSegments)
        segment->setEnabled(mEditable);
    if (mShowRandomness)
        for (auto& marker : mRandomnessMarkers)
            marker->setEnabled(mEditable);
    mDrawAlpha = inStatus != 0;
    mDrawGlow = inStatus == 3;
    switch (inStatus)
    {
    case 0:
        mSegmentColour = mHighlightColour.withAlpha(uint8_t{0x33});
        break;
    case 1:
        mSegmentColour = mDisplayColour;
        mFillAlpha = mAlphaMultiplier * 0.2f;
        break;
    case 2:
        mSegmentColour = mHighlightColour;
        mFillAlpha = mAlphaMultiplier * 0.2f;
        break;
    case 3:
        mSegmentColour = mActiveSegmentColour;
        mFillAlpha = mAlphaMultiplier * 0.1f;
        break;
    default:
        break;
    }
    setInterceptsMouseClicks(inStatus == 3, inStatus == 3);
    repaint();
}

void BasicMultiPointEnvelopEditor::EmitLastPointPosition()
{
    if ((mStatus != 2 && mStatus != 3) || !isVisible() || getWidth() <= 0)
        return;
    if (const DraggablePoint* point = PointAt(mNumPoints - 1))
        mSendLastPtPosition(static_cast<double>(point->getX() + point->getWidth()) / static_cast<double>(getWidth()));
}

void BasicMultiPointEnvelopEditor::SetGridSize(double inAmount)
{
    const int step = static_cast<int>(3.0f * static_cast<float>(inAmount));
    mGridSizeX = step <= 0 ? 128 : step == 1 ? 64 : 32;
    repaint();
}

// ---- Editing ----

float BasicMultiPointEnvelopEditor::SnappedCells(int inPixel, int inLength, int inCells) const
{
    const float d = static_cast<float>(inPixel) * static_cast<float>(inCells) / static_cast<float>(inLength);
    const float r = std::round(d);
    return std::abs(r - d) < mMagnetism ? r : d;
}

int BasicMultiPointEnvelopEditor::SnapToGrid(int inPixel, int inLength, int inCells) const
{
    if (inLength <= 0 || inCells <= 0)
        return inPixel;
    return static_cast<int>(SnappedCells(inPixel, inLength, inCells) * static_cast<float>(inLength) /
                            static_cast<float>(inCells));
}

float BasicMultiPointEnvelopEditor::PixelToTime(int inX, int inPreviousIndex)
{
    const int w = getWidth();
    if (mSnapToGrid && mGridSizeX > 0 && w > 0)
        return SnappedCells(inX, w, mGridSizeX) / static_cast<float>(mGridSizeX);
    if (mXRelative && mUsingRates)
    {
        const int u = inPreviousIndex != 0 ? GetPointX(inPreviousIndex) : 0;
        const int span = std::max(w / std::max(mMaxPoints - 1, 1), 1);
        float r = static_cast<float>(inX - u) / static_cast<float>(span);
        if (mInvertedRates)
            r = 1.0f - r;
        return std::clamp(r, 0.0f, 1.0f);
    }
    return w > 0 ? static_cast<float>(inX) / static_cast<float>(w) : 0.0f;
}

float BasicMultiPointEnvelopEditor::PixelToLevel(int inY)
{
    const int s = PointSide();
    const int span = getHeight() - s;
    return span != 0 ? 1.0f - static_cast<float>(inY - s / 2) / static_cast<float>(span) : 0.0f;
}

int BasicMultiPointEnvelopEditor::GetPointX(int inIndex)
{
    const int w = getWidth();
    if (!(mXRelative && mUsingRates))
        return inIndex >= 0 && inIndex < mMaxPoints
                   ? static_cast<int>(static_cast<float>(w) * mTimes[static_cast<size_t>(inIndex)])
                   : 0;
    if (inIndex < 1 || inIndex >= mNumPoints)
        return 0;
    float a = mTimes[static_cast<size_t>(inIndex)];
    if (mInvertedRates)
        a = 1.0f - a;
    const int span = w / std::max(mMaxPoints - 1, 1);
    return CentreOf(inIndex - 1).x + static_cast<int>(static_cast<float>(span) * a);
}

int BasicMultiPointEnvelopEditor::GetPointY(int inIndex)
{
    const int s = PointSide();
    const float level = inIndex >= 0 && inIndex < mMaxPoints ? mLevels[static_cast<size_t>(inIndex)] : 0.0f;
    return static_cast<int>(static_cast<float>(s / 2) + static_cast<float>(getHeight() - s) * (1.0f - level));
}

int BasicMultiPointEnvelopEditor::ClampPointX(int inIndex, int inX, bool inRelative)
{
    const int x = mSnapToGrid ? SnapToGrid(inX, getWidth(), mGridSizeX) : inX;
    return IMultiPointEnvelopeEditor::ClampPointX(inIndex, x, inRelative);
}

int BasicMultiPointEnvelopEditor::ClampPointY(int, int inY)
{
    if (mWithLevel && mSnapToGrid && mGridSizeY > 0)
        return SnapToGrid(inY, getHeight(), mGridSizeY);
    return inY;
}

void BasicMultiPointEnvelopEditor::MovePoint(int inX, int inY, int inIndex, bool inWrite, bool inRelative)
{
    const int last = mNumPoints - 1;
    if (mZeroFirstLast && (inIndex == 0 || inIndex == last))
        return;
    IMultiPointEnvelopeEditor::MovePoint(inX, inY, inIndex, inWrite, inRelative);
    if (!mWithLevel)
        return;
    if (mLinkFirstLast)
        ApplyLevelToOtherEnd(inIndex);
    if (mZeroLastLevel && inIndex == last)
    {
        mLevels[static_cast<size_t>(last)] = 0.0f;
        WritePoint(last);
        UpdatePointPosition(last);
    }
}

void BasicMultiPointEnvelopEditor::PointDoubleClicked(DraggablePoint&, int inIndex, const juce::MouseEvent&)
{
    if (inIndex < 0 || inIndex >= mNumPoints)
        return;
    mLevels[static_cast<size_t>(inIndex)] = mBipolar || !mWithLevel ? 0.5f : 0.0f;
    WritePoint(inIndex);
    UpdatePointPosition(inIndex);
    EmitPointMoved(inIndex);
    if (mLinkFirstLast)
        ApplyLevelToOtherEnd(inIndex);
}

void BasicMultiPointEnvelopEditor::SetBipolar(bool inOn)
{
    IMultiPointEnvelopeEditor::SetBipolar(inOn);
    if (!mZeroFirstLast || mNumPoints < 1)
        return;
    for (const int end : {0, mNumPoints - 1})
    {
        mLevels[static_cast<size_t>(end)] = inOn ? 0.5f : 0.0f;
        WritePoint(end);
        UpdatePointPosition(end);
        EmitPointMoved(end);
    }
}

void BasicMultiPointEnvelopEditor::SelectPoint(int inIndex, bool inNotify)
{
    IMultiPointEnvelopeEditor::SelectPoint(inIndex, inNotify);
    mIsFirstPointSelected(0);
    mIsLastPointSelected(0);
    if (inIndex == 0)
        mIsFirstPointSelected(1);
    else if (inIndex == mNumPoints - 1)
        mIsLastPointSelected(1);
    if (inNotify)
        WriteEditedPoint();
    if (isShowing())
    {
        WriteEditedX();
        WriteEditedY();
    }
}

std::unique_ptr<IMultiPointEnvelopeEditor::BendableSegment> BasicMultiPointEnvelopEditor::CreateSegment(
    const std::string& inName, int inIndex)
{
    if (mHasCurves)
        return std::make_unique<BendableSegment>(inName, this, inIndex);
    return std::make_unique<NotBendableSegment>(inName, this, inIndex);
}

void BasicMultiPointEnvelopEditor::UpdateCurveFromSegment(int inIndex)
{
    IMultiPointEnvelopeEditor::UpdateCurveFromSegment(inIndex);
    mSavedSelectedIndex = inIndex;
    SelectPoint(inIndex, true);
}

void BasicMultiPointEnvelopEditor::PlaceHandleModulo(int inIndex)
{
    // Without a segment there is nothing to place.
    if (mNumPoints < 2)
        return;
    const int segments = mNumPoints - 1;
    PlaceSegmentHandle(((inIndex % segments) + segments) % segments);
}

void BasicMultiPointEnvelopEditor::UpdatePointPosition(int inIndex)
{
    IMultiPointEnvelopeEditor::UpdatePointPosition(inIndex);
    if (inIndex < 0 || inIndex >= mNumPoints || static_cast<int>(mSegments.size()) < mNumPoints - 1)
        return;
    PlaceHandleModulo(inIndex - 1);
    PlaceHandleModulo(inIndex);
}

void BasicMultiPointEnvelopEditor::EmitPointMoved(int inIndex)
{
    if (inIndex < mNumPoints)
        IMultiPointEnvelopeEditor::EmitPointMoved(inIndex);
}

void BasicMultiPointEnvelopEditor::SetDisplayLevel(float inLevel)
{
    if (inLevel == mDisplayLevel)
        return;
    mDisplayLevel = inLevel;
    for (int j = 0; j + 1 < mNumPoints; ++j)
        PlaceHandleModulo(j);
    UpdateCurvePath();
}

juce::Rectangle<float> BasicMultiPointEnvelopEditor::GetFeedbackMarkerBounds() const
{
    const auto s = static_cast<int>(std::min<uint64_t>(mFeedbackSegment, 1u << 30));
    if (s < 1 || s >= mNumPoints)
        return {};
    const juce::Point<int> a = CentreOf(s - 1);
    const juce::Point<int> b = CentreOf(s);
    const float x0 = static_cast<float>(a.x);
    const float x1 = static_cast<float>(b.x);
    const float y0 = DrawnHeight(static_cast<float>(a.y));
    const float y1 = DrawnHeight(static_cast<float>(b.y));
    const float p = mFeedbackPosition;
    const float xm = x0 + p * (x1 - x0);
    float ym = 0.0f;
    if (x1 == x0 || xm == x1)
        ym = y1;
    else if (xm == x0)
        ym = y0;
    else
    {
        const BendableSegment* segment = SegmentAt(s - 1);
        const float t = std::clamp(segment != nullptr ? segment->mTension : 0.0f, -mMaxTension, mMaxTension);
        if (t == 0.0f)
            ym = y0 + p * (y1 - y0);
        else if (std::abs(t) >= 1000.0f)
            ym = t > 0.0f ? y0 : y1;
        else if (t > 0.0f)
            ym = y1 + (y0 - y1) * std::expm1(-t * (1.0f - p)) / std::expm1(-t);
        else
            ym = y0 + (y1 - y0) * std::expm1(t * p) / std::expm1(t);
        ym = std::clamp(ym, std::min(y0, y1), std::max(y0, y1));
    }
    const float size = static_cast<float>(PointAt(0)->getHeight());
    if (mDisplayFeedbackLine)
        return {xm - 0.2f * size, ym, 1.0f, static_cast<float>(getHeight())};
    return {xm - 0.2f * size, ym - 0.2f * size, 0.4f * size, 0.4f * size};
}

// ---- Painting ----

void BasicMultiPointEnvelopEditor::paint(juce::Graphics& ioGraphics)
{
    if (mInitialised)
    {
        IMultiPointEnvelopeEditor::paint(ioGraphics);
        return;
    }
    // Bound by position only (the macro panel): the polyline of its pairs.
    SmartComponent::paint(ioGraphics);
    const std::vector<ParamSlot>& slots = GetParamSlots();
    size_t pairs = 0;
    while (2 * pairs + 1 < slots.size() && slots[2 * pairs].mController != nullptr &&
           slots[2 * pairs + 1].mController != nullptr)
        ++pairs;
    if (pairs < 2)
        return;
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    juce::Path line;
    for (size_t i = 0; i < pairs; ++i)
    {
        const float x = std::clamp(slots[2 * i].mController->GetValue(), 0.0f, 1.0f) * w;
        const float y = (1.0f - std::clamp(slots[2 * i + 1].mController->GetValue(), 0.0f, 1.0f)) * h;
        if (i == 0)
            line.startNewSubPath(x, y);
        else
            line.lineTo(x, y);
    }
    ioGraphics.setColour(GetTextColour());
    ioGraphics.strokePath(line, juce::PathStrokeType(1.0f));
}

void BasicMultiPointEnvelopEditor::PaintBackground(juce::Graphics& ioGraphics)
{
    const int w = getWidth();
    const int h = getHeight();
    const juce::Colour c = GetCurrentDrawable()->GetBorderPart().GetColour();
    const float base = mGridColourAlpha * (mSnapToGrid ? mSnapAlphaFactor : 1.0f);
    const auto alphaOf = [&c](float inFactor)
    {
        const float a = RoundHalfEven(inFactor * static_cast<float>(c.getAlpha()));
        return static_cast<uint8_t>(std::min(a, 255.0f));
    };
    const float a = static_cast<float>(alphaOf(base));
    const auto lineColour = [&](int inLine, int inCount)
    {
        const float f = inLine % 4 == 0 && inLine != inCount ? mQuarterLineAlphaFactor : 1.0f;
        const float alpha = std::min(RoundHalfEven(f * a), 255.0f);
        return c.withAlpha(static_cast<uint8_t>(alpha));
    };
    // Columns along the width, then rows along the height.
    const auto lines = [&](int inCount, int inLength, int inAcross, bool inColumns)
    {
        if (inCount <= 0 || !mDisplayGrid || inAcross <= 0)
            return;
        for (int i = 1; i <= inCount; ++i)
        {
            ioGraphics.setColour(lineColour(i, inCount));
            const auto at = static_cast<int>(static_cast<float>(i) * static_cast<float>(inLength) *
                                             (1.0f / static_cast<float>(inCount)));
            inColumns ? ioGraphics.fillRect(at, 0, 1, inAcross) : ioGraphics.fillRect(0, at, inAcross, 1);
        }
    };
    lines(mGridSizeX, w, h, true);
    lines(mGridSizeY, h, w, false);
    PaintEnvelope(ioGraphics);
    if (mFeedbackSegment >= 1 && mFeedbackSegment < static_cast<uint64_t>(std::max(mNumPoints, 0)))
    {
        ioGraphics.setColour(mSegmentColour.withAlpha(mDrawGlow ? uint8_t{0xFF} : uint8_t{0x66}));
        const juce::Rectangle<float> bounds = GetFeedbackMarkerBounds();
        if (mDisplayFeedbackLine)
            ioGraphics.fillRect(bounds);
        else
            ioGraphics.fillEllipse(bounds);
    }
}

} // namespace Velmora::JuceVelmoraLib
