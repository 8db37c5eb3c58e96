#include "jucevelmoralib/src/widgets/functions/FunctionEditor.h"

#include "jucevelmoralib/src/declarative/ALookAndFeel.h"
#include "jucevelmoralib/src/declarative/AttributeTable.h"
#include "jucevelmoralib/src/declarative/GuiVocabulary.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/widgets/CopyBlockComponent.h"
#include "jucevelmoralib/src/widgets/MiniFileBrowser.h"
#include "jucevelmoralib/src/widgets/OpenGLRenderedSmartComponent.h"
#include "jucevelmoralib/src/widgets/curves/CurveBlocks.h"
#include "jucevelmoralib/src/widgets/sliders/features/FeatureSupport.h"

#include "basictools/CException.h"
#include "basictools/CLog.h"
#include "basictools/SafeInput.h"
#include "basictools/stlutils/utils.h"
#include "wrapperlib/src/Params/ISamplesManager.h"

#include <algorithm>
#include <cmath>

#undef VELMORA_FILE
#define VELMORA_FILE "jucevelmoralib/src/widgets/functions/FunctionEditor.cpp"

namespace Velmora::JuceVelmoraLib {

using DeclarativeUI::IParameterController;

namespace {

// The plain attributes; an absent one keeps the editor's value.
const AttributeTable<FunctionEditorAttributes>& FunctionEditorRows()
{
    using A = FunctionEditorAttributes;
    constexpr AttributeRowFlags kKeep = AttributeRowFlags::KeepWhenAbsent;
    static const AttributeTable<A> table{
        {"edge-continuity", &A::mEdgeContinuity, AttributeParse::Flag, true, kKeep},
        {"reset-value", &A::mResetValue, AttributeParse::Number, 0.0f, kKeep},
        {"point-color", &A::mPointColour, AttributeParse::Colour, juce::Colour(0xFFFFFFFFu), kKeep},
        {"unselected-fill-point-color", &A::mUnselectedFillColour, AttributeParse::Colour, juce::Colour(0xFFFFFFFFu),
         kKeep},
        // Without its own, the selected fill is the point colour (see the constructor).
        {"selected-fill-point-color", &A::mSelectedFillColour, AttributeParse::Colour, juce::Colour(0xFFFFFFFFu),
         kKeep},
        {"point-specific-color", &A::mPointSpecificColour, AttributeParse::Colour, juce::Colour(0xFF7FFF00u), kKeep},
        {"curve-color", &A::mCurveColour, AttributeParse::Colour, juce::Colour(0xFFFF0000u), kKeep},
        {"grid-color", &A::mGridColour, AttributeParse::Colour, juce::Colour(0xFFD3D3D3u), kKeep},
        {"point-size", &A::mPointSize, AttributeParse::Number, 40, kKeep},
        {"point-border-size", &A::mPointBorderSize, AttributeParse::Number, 2.0f, kKeep},
        {"selected-point-circle-around", &A::mSelectedPointCircleAround, AttributeParse::Flag, true, kKeep},
        {"segment-handle-size", &A::mSegmentHandleSize, AttributeParse::Number, 30, kKeep},
        {"points-limit", &A::mPointsLimit, AttributeParse::Number, 32u, kKeep},
        {"max-tension", &A::mMaxTension, AttributeParse::Number, 1000.0f, kKeep},
        {"stereo-feedback", &A::mStereoFeedback, AttributeParse::Flag, false, kKeep},
        {"feedback-color", &A::mFeedbackColour, AttributeParse::Colour, juce::Colour(0xFFFFFFFFu), kKeep},
        {"feedback-width", &A::mFeedbackWidth, AttributeParse::Number, -1.0f, kKeep},
        {"midi-curve", &A::mMidiCurve, AttributeParse::Flag, false, kKeep},
    };
    return table;
}

// The points container: it takes no click itself, its handles do.
class PointsContainer : public OpenGLRenderedSmartComponent
{
public:
    explicit PointsContainer(const std::string& inName) : OpenGLRenderedSmartComponent(inName)
    {
        setInterceptsMouseClicks(false, true);
    }
};

} // namespace

const std::vector<std::string>& FunctionEditor::RoleNames()
{
    static const std::vector<std::string> sNames(DeclarativeUI::Vocabulary::kFunctionEditorParams.begin(),
                                                 DeclarativeUI::Vocabulary::kFunctionEditorParams.end());
    return sNames;
}

namespace {

DeclarativeUI::ParamAttributesWithExpectedNames FunctionParams(const rapidxml::xml_node<>& inNode,
                                                               const std::string& inName,
                                                               DeclarativeUI::SShared& ioShared,
                                                               const std::vector<std::string>& inExtraNames)
{
    std::vector<std::string> names = FunctionEditor::RoleNames();
    names.insert(names.end(), inExtraNames.begin(), inExtraNames.end());
    return {DeclarativeUI::ReadParametersAttributes(inNode, inName, ioShared, "param"), std::move(names)};
}

} // namespace

// ---- Construction ----

FunctionEditor::FunctionEditor(const rapidxml::xml_node<>& inNode, const std::string& inName,
                               DeclarativeUI::SShared& ioShared, const std::vector<std::string>& inExtraNames)
    : SmartComponent(inName),
      IViewControlledWithParamList(ioShared.GetParameterControllerGenerator(),
                                   FunctionParams(inNode, inName, ioShared, inExtraNames), this),
      mPoints(40, 30)
{
    const JuceVelmoraLib::AttributeReader read(&inNode, ioShared);
    FunctionEditorRows().Read(read, static_cast<FunctionEditorAttributes&>(*this));
    if (!read.Has("selected-fill-point-color"))
        mSelectedFillColour = mPointColour;
    const std::string type = read.Text("feedback-type");
    if (type == "smooth-scanner")
        mFeedbackType = 0;
    else if (type == "hard-scanner")
        mFeedbackType = 1;
    else if (type == "vertical-bar")
        mFeedbackType = 2;
    else if (type == "point")
    {
        mFeedbackType = 3;
        mFeedbackPointSize = read.Integer("feedback-point-size", mFeedbackPointSize);
    }
    else if (!type.empty())
        VELMORA_THROW_FILE("[FunctionEditor] Unknown feedback type " + type);
    mIsSamplePath = read.Flag("is-sample-path", mIsSamplePath);
    if (mIsSamplePath)
    {
        const auto* samples = static_cast<const WrapperLib::ISamplesManager*>(ioShared.mSamplesManager);
        mRootFolder = samples != nullptr ? samples->GetFactorySamplesFolder() : std::string();
    }
    else
        mRootFolder = ioShared.mResourcesFolder;
    mPresetFolder = JoinFolder(mRootFolder, read.Text("preset-folder"));
    LooperPinAttributes::ReadAttributes(inNode, ioShared);
    DraggablePoint::ReadStyleAttributes(*this, &inNode, ioShared);

    mPoints.mPointSize = mPointSize;
    mPoints.mHandleSize = mSegmentHandleSize;
    mPoints.mMaxTension = mMaxTension;
    mPoints.mEdgeContinuity = mEdgeContinuity;
    mSustainPointColour = mPointColour;
    mLoopStartPointColour = mPointColour;

    mPointsContainer = std::make_unique<PointsContainer>(inName + "PtsContainer");
    mPointsContainer->setVisible(true);
    addAndMakeVisible(*mPointsContainer);
    setWantsKeyboardFocus(true);

    LoadChoices(kHorizontalGrid, mColumnChoices);
    LoadChoices(kVerticalGrid, mRowChoices);
    mBipolar = mResetValue == 0.5f;
    setMouseCursor(juce::MouseCursor::CrosshairCursor);

    if (mStereoFeedback)
    {
        if (!HasRole(kFeedbackPhase2))
            VELMORA_THROW_FILE("Mandatory param " + RoleNames()[kFeedbackPhase2] + " not found ");
        if (!HasRole(kFeedbackNextSegment2))
            VELMORA_THROW_FILE("Mandatory param " + RoleNames()[kFeedbackNextSegment2] + " not found ");
    }

    mStartPin = std::make_unique<LooperPin>(inName, 0, static_cast<LooperPin::Owner&>(*this));
    mEndPin = std::make_unique<LooperPin>(inName, 1, static_cast<LooperPin::Owner&>(*this));
    mStartPin->setMouseCursor(juce::MouseCursor::LeftRightResizeCursor);
    mEndPin->setMouseCursor(juce::MouseCursor::LeftRightResizeCursor);
    mStartPin->setVisible(false);
    mEndPin->setVisible(false);
}

FunctionEditor::~FunctionEditor()
{
    // The handles leave the container before the points that own them go.
    mSelectedPoints.clear();
    mSelectedSegments.clear();
    mActivePoint = nullptr;
    if (mPointsContainer != nullptr)
        mPointsContainer->removeAllChildren();
    mPoints.Clear();
    removeChildComponent(mStartPin.get());
    removeChildComponent(mEndPin.get());
}

void FunctionEditor::LoadChoices(size_t inRole, std::vector<uint8_t>& ioChoices)
{
    IParameterController* controller = RoleController(inRole);
    if (controller == nullptr)
        return;
    ReadGridChoices(controller->GetItems(), "FunctionEditor", ioChoices);
}

std::string FunctionEditor::JoinFolder(const std::string& inBase, const std::string& inText)
{
    if (inText.empty())
        return inBase;
    if (inBase.empty() || inBase.back() == '/' || inText.front() == '/')
        return inBase + inText;
    return inBase + "/" + inText;
}

// ---- Parameters ----

uint32_t FunctionEditor::RoleId(size_t inRole) const
{
    const std::vector<uint32_t>& ids = GetParamIdList();
    return inRole < ids.size() ? ids[inRole] : kNoParamId;
}

IParameterController* FunctionEditor::RoleController(size_t inRole)
{
    const uint32_t id = RoleId(inRole);
    return id == kNoParamId ? nullptr : &GetParamController(id);
}

void FunctionEditor::ApplyGridParam(size_t inRole)
{
    IParameterController* controller = RoleController(inRole);
    if (controller == nullptr)
        return;
    const std::vector<uint8_t>& choices = inRole == kHorizontalGrid ? mColumnChoices : mRowChoices;
    const auto n = static_cast<int>(choices.size());
    const float v = UnitValueOrZero(controller->GetValue());
    const uint8_t count =
        choices[static_cast<size_t>(std::clamp(static_cast<int>(v * static_cast<float>(n)), 0, n - 1))];
    if (inRole == kHorizontalGrid)
    {
        mGridColumnsShown = count;
        mPoints.mGridColumns = count;
    }
    else
    {
        mGridRowsShown = count;
        mPoints.mGridRows = count;
    }
    repaint();
}

void FunctionEditor::UpdateFromParam(uint32_t inParamId)
{
    if (inParamId == kNoParamId)
        return;
    const bool wasApplying = mApplyingParam;
    mApplyingParam = true;
    const auto is = [&](size_t inRole) { return RoleId(inRole) == inParamId; };
    if (is(kHorizontalGrid))
        ApplyGridParam(kHorizontalGrid);
    else if (is(kVerticalGrid))
        ApplyGridParam(kVerticalGrid);
    else if (is(kSnapToGrid))
        mPoints.mSnapActive = GetParamController(inParamId).GetValue() >= 0.5f;
    else if (is(kTensionMode))
    {
        mPoints.mSmoothShape = GetParamController(inParamId).GetValue() > 0.5f;
        PlaceAllSegmentHandles();
        mCurveDirty = true;
    }
    else if (is(kFeedbackPhase) || is(kFeedbackNextSegment))
    {
        if (IParameterController* phase = RoleController(kFeedbackPhase))
            mFeedbackPhase = UnitValueOrZero(phase->GetValue());
        if (IParameterController* next = RoleController(kFeedbackNextSegment))
            mFeedbackSegment = next->GetIndex();
        TriggerOpenGLRepaint();
    }
    else if (mStereoFeedback && (is(kFeedbackPhase2) || is(kFeedbackNextSegment2)))
    {
        if (IParameterController* phase = RoleController(kFeedbackPhase2))
            mFeedbackPhase2 = UnitValueOrZero(phase->GetValue());
        if (IParameterController* next = RoleController(kFeedbackNextSegment2))
            mFeedbackSegment2 = next->GetIndex();
        TriggerOpenGLRepaint();
    }
    else if (is(kBipolar))
    {
        mBipolar = GetParamController(inParamId).GetValue() >= 0.5f;
        repaint();
    }
    else if (is(kSustainPoint))
        ApplyPointIndexParam(kSustainPoint);
    else if (is(kLoopStartPoint))
        ApplyPointIndexParam(kLoopStartPoint);
    else if (is(kDrawMode))
    {
        mDrawMode = GetParamController(inParamId).GetIndex();
        setMouseCursor(mDrawMode != 0 ? mDrawCursor : juce::MouseCursor());
    }
    mApplyingParam = wasApplying;
    PublishSnapshot();
}

void FunctionEditor::WritePointIndex(size_t inRole, int32_t inIndex)
{
    const uint32_t id = RoleId(inRole);
    if (id == kNoParamId)
        return;
    const float value = mPointsLimit <= 1 ? 0.0f : static_cast<float>(inIndex) / static_cast<float>(mPointsLimit - 1);
    SetValueOf(id, std::clamp(value, 0.0f, 1.0f), false);
}

void FunctionEditor::ApplyPointIndexParam(size_t inRole)
{
    IParameterController* controller = RoleController(inRole);
    if (controller == nullptr)
        return;
    (inRole == kSustainPoint ? mSustainIndex : mLoopStartIndex) = std::max(0, controller->GetIndex());
    PlacePins();
    repaint();
    Recolour();
}

// ---- Modes, sustain and loop ----

void FunctionEditor::SetFunctionMode(int32_t inMode)
{
    mMode = inMode;
    mSustainPointColour = inMode != kFunctionMode ? mPointSpecificColour : mPointColour;
    mLoopStartPointColour = inMode == kLoopableMode ? mPointSpecificColour : mPointColour;
    Recolour();
    if (inMode == kLoopableMode && (!HasRole(kSustainPoint) || !HasRole(kLoopStartPoint)))
        VELMORA_THROW_FILE("[FunctionEditor] Must declare parameters " + RoleNames()[kSustainPoint] + " and " +
                           RoleNames()[kLoopStartPoint] + " to use the loopable envelope mode");
    if (inMode == kEnvelopeMode && !HasRole(kSustainPoint))
        VELMORA_THROW_FILE("[FunctionEditor] Must declare parameter " + RoleNames()[kSustainPoint] +
                           " to use the envelope mode");
    mStartPin->setVisible(inMode == kLoopableMode);
    mEndPin->setVisible(inMode == kLoopableMode);
    PlacePins();
    repaint();
}

void FunctionEditor::SetSustainPoint(int32_t inIndex)
{
    if (inIndex < 0 || static_cast<uint32_t>(inIndex) >= mPointsLimit || !HasRole(kSustainPoint))
        return;
    mSustainIndex = inIndex;
    WritePointIndex(kSustainPoint, inIndex);
    PlaceEndPin();
    repaint();
    if (!mApplyingParam && mLoopStartIndex >= mSustainIndex)
        SetLoopStartPoint(std::max(0, mSustainIndex - 1));
    Recolour();
}

void FunctionEditor::SetLoopStartPoint(int32_t inIndex)
{
    if (inIndex < 0 || static_cast<uint32_t>(inIndex) >= mPointsLimit || !HasRole(kLoopStartPoint))
        return;
    if (mMode == kLoopableMode && mSustainIndex < inIndex)
    {
        mLoopStartIndex = mSustainIndex;
        SetSustainPoint(inIndex);
    }
    else
        mLoopStartIndex = inIndex;
    WritePointIndex(kLoopStartPoint, mLoopStartIndex);
    PlaceStartPin();
    repaint();
    Recolour();
}

int FunctionEditor::PinSide() const
{
    return static_cast<int>(mPinSize * (static_cast<float>(getHeight()) - 2.0f * margin));
}

void FunctionEditor::PlaceStartPin()
{
    if (mLoopStartIndex < 0 || static_cast<size_t>(mLoopStartIndex) >= mPoints.size())
        return;
    const int side = PinSide();
    mStartPin->setBounds(mPoints[static_cast<size_t>(mLoopStartIndex)].mPoint->GetCentre().x, static_cast<int>(margin),
                         side, side);
}

void FunctionEditor::PlaceEndPin()
{
    if (mSustainIndex < 0 || static_cast<size_t>(mSustainIndex) >= mPoints.size())
        return;
    const int side = PinSide();
    mEndPin->setBounds(mPoints[static_cast<size_t>(mSustainIndex)].mPoint->GetCentre().x - side,
                       static_cast<int>(margin), side, side);
}

void FunctionEditor::PlacePins()
{
    PlaceStartPin();
    PlaceEndPin();
}

void FunctionEditor::PinPressed(int32_t inKind)
{
    if (mDraggedPin == -1)
        mDraggedPin = inKind;
}

void FunctionEditor::PinReleased(int32_t inKind)
{
    if (mDraggedPin == inKind)
        mDraggedPin = -1;
}

void FunctionEditor::PinDragged(int32_t inKind, juce::Point<int> inPosition)
{
    if (inKind != mDraggedPin || mPoints.empty())
        return;
    const auto x = static_cast<float>(inPosition.x);
    const size_t n = mPoints.size();
    size_t nearest = n - 1;
    for (size_t k = 0; k < n; ++k)
        if (mPoints[k].mScreenX >= x)
        {
            nearest = k;
            break;
        }
    // A tie goes to the right-hand point.
    if (nearest > 0 && std::abs(mPoints[nearest - 1].mScreenX - x) < std::abs(mPoints[nearest].mScreenX - x))
        --nearest;
    const auto k = static_cast<int32_t>(nearest);
    if (inKind == 1)
    {
        if (k == mSustainIndex)
            return;
        const int32_t last = static_cast<int32_t>(n) - 2 + (mLoopOnLastPoint ? 1 : 0);
        SetSustainPoint(std::min(last, std::max(mLoopStartIndex + (mSupportEmptyLoop ? 0 : 1), k)));
    }
    else
    {
        if (k == mLoopStartIndex)
            return;
        // Taken as unsigned: a negative bound does not limit.
        const auto bound = static_cast<uint32_t>(mSustainIndex - 1 + (mSupportEmptyLoop ? 1 : 0));
        SetLoopStartPoint(static_cast<int32_t>(std::min(bound, static_cast<uint32_t>(k))));
    }
}

juce::Colour FunctionEditor::RoleColour(int inIndex) const
{
    if (inIndex == mSustainIndex)
        return mSustainPointColour;
    if (inIndex == mLoopStartIndex)
        return mLoopStartPointColour;
    return mPointColour;
}

void FunctionEditor::Recolour()
{
    for (size_t k = 0; k < mPoints.size(); ++k)
    {
        DraggablePoint* point = mPoints[k].mPoint.get();
        if (point == nullptr)
            continue;
        point->SetColour(RoleColour(static_cast<int>(k)));
        point->SetFilled(true);
        point->SetFillColour(mUnselectedFillColour);
        DraggablePoint::Style style = point->GetStyle();
        if (style.mBorderThickness != mPointBorderSize)
        {
            style.mBorderThickness = mPointBorderSize;
            point->ApplyStyle(style);
        }
    }
}

// ---- Signals and slots ----

bool FunctionEditor::RegisterSignalImpl(const std::string& inName)
{
    if (inName != "FunctionReset")
        return SmartComponent::RegisterSignalImpl(inName);
    if (mResetSignal == nullptr)
        mResetSignal = std::make_unique<boost::signals2::signal<void()>>();
    RegisterSignal(inName, DeclarativeUI::e_void_void, mResetSignal.get());
    return true;
}

bool FunctionEditor::SetCurrentPresetRelativeToRoot(const std::string& inRelative)
{
    if (!HasRole(kCurrentPresetPath))
        return false;
    // The text names a preset under the root: plain names only, nothing that climbs out of it.
    bool plain = !inRelative.empty() && inRelative.front() != '/';
    size_t start = 0;
    while (plain && start <= inRelative.size())
    {
        const size_t end = std::min(inRelative.find('/', start), inRelative.size());
        plain = IsSinglePathComponent(std::string_view(inRelative).substr(start, end - start));
        start = end + 1;
    }
    if (!plain)
    {
        VLOG("gui", CLog::kError, "[FunctionEditor] ", getName().toStdString(), ": preset path refused: ", inRelative);
        return false;
    }
    SetTextDataOf(RoleId(kCurrentPresetPath), JoinFolder(mRootFolder, inRelative), 0);
    return true;
}

const DeclarativeUI::SlotRow<FunctionEditor> FunctionEditor::kSlots[] = {
    {"DoubleCurve", &FunctionEditor::DoubleCurve},
    {"Shift", &FunctionEditor::ShiftPoints},
    {"Clear", &FunctionEditor::ClearPoints},
    {"SetFunctionMode", &FunctionEditor::SetFunctionMode},
    {"MirrorVertical", &FunctionEditor::MirrorVertical},
    {"MirrorHorizontal", &FunctionEditor::MirrorHorizontal},
    {"SetCurrentPresetRelativeToPresetRootFolder", &FunctionEditor::SetCurrentPresetRelativeToRootSlot},
    {"SetCurveColor", &FunctionEditor::SetCurveColor},
    {"SetPointColor", &FunctionEditor::SetPointColor},
    {"SetSpecificPointColor", &FunctionEditor::SetSpecificPointColor},
    {"SetLoopColor", &FunctionEditor::SetLoopColor},
    {"SetPinColor", &FunctionEditor::SetPinColor},
};

bool FunctionEditor::RegisterSlotImpl(const std::string& inName)
{
    // Shifting exists only where the curve's ends are joined.
    if (inName == "Shift" && !mEdgeContinuity)
        return SmartComponent::RegisterSlotImpl(inName);
    return DeclarativeUI::RegisterSlotNamed(*this, kSlots, inName) || SmartComponent::RegisterSlotImpl(inName);
}

// ---- Slots ----

void FunctionEditor::ClearPoints()
{
    ResetPoints(true);
}

void FunctionEditor::SetCurrentPresetRelativeToRootSlot(const std::string& inText)
{
    SetCurrentPresetRelativeToRoot(inText);
}

void FunctionEditor::SetCurveColor(const std::string& inText)
{
    mCurveColour = HexColour(inText);
    for (FunctionPoint& point : mPoints.Points())
        if (point.mSegment != nullptr)
            point.mSegment->SetColour(mCurveColour);
    PublishSnapshot();
    repaint();
}

void FunctionEditor::ApplyPointColour(bool inSpecific, const std::string& inText)
{
    (inSpecific ? mPointSpecificColour : mPointColour) = HexColour(inText);
    SetFunctionMode(mMode);
    Recolour();
    repaint();
}

void FunctionEditor::SetPointColor(const std::string& inText)
{
    ApplyPointColour(false, inText);
}

void FunctionEditor::SetSpecificPointColor(const std::string& inText)
{
    ApplyPointColour(true, inText);
}

void FunctionEditor::SetLoopColor(const std::string& inText)
{
    mLoopColour = HexColour(inText);
    repaint();
}

void FunctionEditor::SetPinColor(const std::string& inText)
{
    mPinColour = HexColour(inText);
    repaint();
}

// ---- Build and layout ----

void FunctionEditor::SetGeometry(float inWidth, float inHeight, float inMargin)
{
    width = inWidth;
    height = inHeight;
    margin = inMargin;
}

void FunctionEditor::RebuildDrawCursor()
{
    mDrawCursorImage = juce::Image(juce::Image::ARGB, kDrawCursorSide, kDrawCursorSide, true);
    {
        juce::Graphics graphics(mDrawCursorImage);
        juce::Font font;
        if (auto* look = dynamic_cast<BaseLookAndFeel*>(&getLookAndFeel()))
            font = look->GetGlyphFont();
        graphics.setFont(font.withHeight(static_cast<float>(kDrawCursorSide)));
        graphics.setColour(juce::Colours::black);
        graphics.drawSingleLineText(juce::String::charToString(kDrawCursorGlyph), -5, kDrawCursorSide);
    }
    mDrawCursor = juce::MouseCursor(mDrawCursorImage, 0, 29);
}

float FunctionEditor::ApplyGeometry()
{
    const float s = GetScale();
    const float m = 0.5f * static_cast<float>(mPointSize) * s;
    const auto w = static_cast<float>(getWidth());
    const auto h = static_cast<float>(getHeight());
    SetGeometry(w, h, m);
    mPoints.SetGeometry(w, h, m);
    return s;
}

void FunctionEditor::InitAfterBuild()
{
    ApplyGeometry();
    RebuildDrawCursor();
    // The curve is drawn only by the OpenGL walk.
    SetRendersOpenGL(true);
    const int side = PinSide();
    for (LooperPin* pin : {mStartPin.get(), mEndPin.get()})
    {
        pin->setSize(side, side);
        addChildComponent(*pin);
        pin->toBack();
    }
    mStartPin->setVisible(mMode == kLoopableMode);
    mEndPin->setVisible(mMode == kLoopableMode);
    for (const DeclarativeUI::ChildEntry& entry : GetChildEntries())
    {
        if (mCopyBlock == nullptr)
            mCopyBlock = dynamic_cast<CopyBlockComponent*>(entry.mChild.get());
        if (mPresetBrowser == nullptr)
            mPresetBrowser = dynamic_cast<MiniFileBrowser*>(entry.mChild.get());
    }
}

void FunctionEditor::LayoutChildren()
{
    const float s = ApplyGeometry();
    const auto w = static_cast<float>(getWidth());
    const auto h = static_cast<float>(getHeight());
    const float pointSize = static_cast<float>(mPointSize) * s;
    mPoints.mSnapDistance = {(w - pointSize) / 64.0f, (h - pointSize) / 24.0f};
    mPoints.mScale = s;
    const int pointSide = static_cast<int>(pointSize);
    const int handleSide = static_cast<int>(static_cast<float>(mSegmentHandleSize) * s);
    for (size_t k = 0; k < mPoints.size(); ++k)
    {
        FunctionPoint& point = mPoints[k];
        point.mPoint->setSize(pointSide, pointSide);
        point.mSegment->setSize(handleSide, handleSide);
        mPoints.Reposition(k);
    }
    PlaceAllSegmentHandles();
    mPointsContainer->setBounds(getLocalBounds());
    SmartComponent::LayoutChildren();
    if (!mPoints.empty())
        mCurveDirty = true;
    const int side = PinSide();
    mStartPin->setSize(side, side);
    mEndPin->setSize(side, side);
    PlacePins();
    PublishSnapshot();
    repaint();
}

void FunctionEditor::NotifyVisibilityChanged(bool inShowing)
{
    SmartComponent::NotifyVisibilityChanged(inShowing);
    if (inShowing && mPointsContainer != nullptr)
        mPointsContainer->repaint();
}

void FunctionEditor::PlaceAllSegmentHandles()
{
    for (size_t k = 0; k < mPoints.size(); ++k)
        mPoints.PlaceSegmentHandle(k);
}

void FunctionEditor::AttachHandles(size_t inIndex)
{
    FunctionPoint& point = mPoints[inIndex];
    point.mSegment->SetColour(mCurveColour);
    mPointsContainer->addAndMakeVisible(*point.mSegment);
    point.mSegment->toBack();
    mPointsContainer->addAndMakeVisible(*point.mPoint);
    mPoints.ApplyEdgeVisibility();
}

void FunctionEditor::RemoveHandles(FunctionPoint& ioPoint)
{
    if (ioPoint.mPoint != nullptr)
        mPointsContainer->removeChildComponent(ioPoint.mPoint.get());
    if (ioPoint.mSegment != nullptr)
        mPointsContainer->removeChildComponent(ioPoint.mSegment.get());
}

} // namespace Velmora::JuceVelmoraLib
