#include "jucevelmoralib/src/widgets/legacy/Joystick.h"

#include "jucevelmoralib/src/declarative/AttributeTable.h"
#include "jucevelmoralib/src/declarative/ParametersAttributes.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/widgets/EditGestures.h"
#include "jucevelmoralib/src/widgets/WidgetAttributeReader.h"
#include "jucevelmoralib/src/widgets/buttons/Buttons.h"
#include "jucevelmoralib/src/widgets/legacy/SliderCreation.h"

#include "basictools/CException.h"
#include "basictools/CLog.h"
#include "basictools/mapping/MappingDisplay.h"
#include "basictools/stlutils/Numbers.h"
#include "basictools/xml_tools.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#undef VELMORA_FILE
#define VELMORA_FILE "jucevelmoralib/src/widgets/legacy/Joystick.cpp"

namespace Velmora::JuceVelmoraLib {

namespace {

constexpr float kTurn = 0.785379f;
constexpr float kToParamScale = 1.4142135f;
constexpr float kToGridScale = 0.70710677f;

bool IsPopupClick(const juce::ModifierKeys& inMods)
{
    return inMods.isCtrlDown() || inMods.isRightButtonDown();
}

// The decimal integer a text starts with.
std::optional<int32_t> LeadingInteger(std::string_view inText)
{
    return CNumber<int32_t>::Strto(inText).Checked();
}

} // namespace

std::unique_ptr<Joystick> Joystick::Create(const XmlNode& inNode, const std::string& inName,
                                           IMidiAssignmentManager* inMidiManager, DeclarativeUI::SShared& ioShared)
{
    const DeclarativeUI::SParameterAttribute params = SliderCreation::ReadParams(inNode, inName, ioShared);
    const WidgetAttributeReader reader(inNode, ioShared);
    const std::string image = reader.Text("image");
    int32_t count = 0;
    if (!image.empty())
    {
        if (const auto fromName = LeadingInteger(SliderCreation::CountTextOfPath(image)))
        {
            count = *fromName;
        }
        else
        {
            reader.Required("image-nb", "", VELMORA_FILE, __LINE__);
            count = SliderCreation::PlainInteger(reader, "image-nb", 0);
        }
    }
    auto mapping = SliderCreation::ReadMapping(reader, VELMORA_FILE, __LINE__);
    const int32_t precision = SliderCreation::PlainInteger(reader, "mapping-precision", -1);
    const bool rotated = reader.StrictFlag("rotate", false);
    // X and Y are read from the first two parameters: both must be there.
    if (params.mParamIds.size() < 2)
        VELMORA_THROW_FILE("The joystick " + inName + " needs two parameters (X and Y).");

    auto joystick = std::make_unique<Joystick>(inName, ioShared.GetParameterControllerGenerator(), params.mParamIds,
                                               count, rotated);
    if (mapping)
    {
        joystick->mMappingX = *mapping;
        joystick->mMappingY = *mapping;
    }
    if (precision != -1)
    {
        joystick->mMappingX.SetPrecision(precision, joystick->mMappingX.GetFinePrecision());
        joystick->mMappingY.SetPrecision(precision, joystick->mMappingY.GetFinePrecision());
    }
    if (!image.empty() && !joystick->SetImageStripAttribute("image", image))
        throw CException("Can't find image " + image + " for joystick " + inName, "Create", __LINE__);
    joystick->FitSizeToImage("image");
    DeclarativeUI::AttachParameterSlots(*joystick, *joystick, inMidiManager, ioShared, params);
    return joystick;
}

Joystick::Joystick(const std::string& inName, DeclarativeUI::IParameterControllerGenerator* inGenerator,
                   const std::vector<uint32_t>& inParamIds, int32_t inNbImages, bool inRotated)
    : SmartComponent(inName),
      IViewControlled(inGenerator, inParamIds, this),
      mNbImages(inNbImages),
      mParamIds(inParamIds),
      mRotated(inRotated)
{
    if (GetParamSlots().size() < 2)
        VELMORA_THROW_FILE("The joystick " + inName + " needs two parameters (X and Y).");
    mMappingX = Axis(0).GetPotardMapping();
    mMappingY = Axis(1).GetPotardMapping();
    mGuiOldValueNormalizedX = Axis(0).GetValue();
    mGuiOldValueNormalizedY = Axis(1).GetValue();
    UpdateFromParam(kNoParamId);
}

Joystick::~Joystick()
{
    // A pad destroyed between press and release (its GUI rebuilt) leaves no edit open in the host.
    EndEditGestures(*this, mOpenGestures, "Joystick " + getName().toStdString());
}

// ---- geometry ----

void Joystick::ToParamSpace(float& ioX, float& ioY) const
{
    if (!mRotated)
    {
        ioY = 1.0f - ioY;
        return;
    }
    const float x = ioX - 0.5f;
    const float y = ioY - 0.5f;
    ioX = 0.5f + kToParamScale * (std::cos(kTurn) * x - std::sin(kTurn) * y);
    ioY = 0.5f + kToParamScale * (std::sin(kTurn) * x + std::cos(kTurn) * y);
}

int32_t Joystick::ComputeImageIdx(float inX, float inY) const
{
    const auto n = static_cast<int32_t>(std::sqrt(static_cast<float>(mNbImages)));
    const auto cell = [n](float inValue) { return std::clamp(static_cast<int32_t>(inValue * n), 0, n - 1); };
    int32_t column = 0;
    int32_t row = 0;
    if (!mRotated)
    {
        if (n > 0)
        {
            column = cell(inX);
            row = cell(1.0f - inY);
        }
    }
    else
    {
        if (n <= 0)
            return 1;
        const float b = -kTurn;
        const float x = inX - 0.5f;
        const float y = inY - 0.5f;
        column = cell(0.5f + kToGridScale * (std::cos(b) * x - std::sin(b) * y));
        row = cell(0.5f + kToGridScale * (std::sin(b) * x + std::cos(b) * y));
    }
    return column + row * n + 1;
}

void Joystick::FitSizeToImage(std::string_view inName)
{
    int width = 0;
    int height = 0;
    if (!GetImageStripFrameSize(inName, mCurrentImageIdx, width, height))
        return;
    // One picture's height: the painting stretches one whole picture over the pad.
    setBounds(getX(), getY(), getWidth() > 0 ? getWidth() : width, getHeight() > 0 ? getHeight() : height);
}

// ---- values ----

float Joystick::DisplayValue(size_t inAxis)
{
    return MappingTools::ToMapped(inAxis == 0 ? mMappingX : mMappingY, Axis(inAxis).GetValue());
}

void Joystick::UpdateFromParam(uint32_t /*inParamId*/)
{
    if (GetParamSlots().size() < 2)
        return;
    const int32_t index = ComputeImageIdx(Axis(0).GetValue(), Axis(1).GetValue());
    if (index >= 1 && index != mCurrentImageIdx)
    {
        mCurrentImageIdx = index;
        repaint();
    }
}

std::string Joystick::GetValueText(int32_t inIndex)
{
    if (inIndex == 0 || inIndex == 1)
    {
        const auto axis = static_cast<size_t>(inIndex);
        return MappingTools::FormatValueWithPrecision(DisplayValue(axis),
                                                      (axis == 0 ? mMappingX : mMappingY).GetPrecision());
    }
    return MappingTools::FormatValueWithPrecision(0.0f, mMappingX.GetPrecision());
}

void Joystick::GetParameterInfos(std::vector<DeclarativeUI::ParameterInfo>& outInfos)
{
    outInfos.clear();
    DeclarativeUI::ParameterInfo info;
    const int32_t main = GetMainParamIndex();
    info.mParamId = GetParamIdFromIdx(main >= 0 ? main : 0);
    info.mTitle = GetTooltipTitle();
    // Formatted to its full length, however large the display values are.
    info.mText = juce::String::formatted("X:%.3f, Y:%.3f", static_cast<double>(DisplayValue(0)),
                                         static_cast<double>(DisplayValue(1)))
                     .toStdString();
    outInfos.push_back(std::move(info));
}

// ---- mouse ----

bool Joystick::IsBlocked() const
{
    for (const juce::Component* component = this; component != nullptr; component = component->getParentComponent())
        if (!component->isEnabled())
            return !IsReactingToMouseWhenDisabled();
    return false;
}

bool Joystick::IsInAssignMode()
{
    const int32_t main = GetMainParamIndex();
    return GetMidiAssignable(GetParamIdFromIdx(main >= 0 ? main : 0)).IsInAssignMode();
}

void Joystick::mouseDown(const juce::MouseEvent& inEvent)
{
    mPressTakenByAssignment = false;
    if (IsBlocked())
        return;
    for (size_t axis = 0; axis < 2; ++axis)
    {
        Axis(axis).BeginEdit();
        mOpenGestures.push_back(GetParamSlots()[axis].mParamId);
    }
    Axis(inEvent.mods.isShiftDown() ? 1 : 0).SelectForMidiLearn(IsPopupClick(inEvent.mods), false);
    if (IsInAssignMode())
    {
        mPressTakenByAssignment = true;
        return;
    }
    mGuiOldValueNormalizedX = Axis(0).GetValue();
    mGuiOldValueNormalizedY = Axis(1).GetValue();
    SmartComponent::mouseDown(inEvent);
}

void Joystick::mouseDrag(const juce::MouseEvent& inEvent)
{
    // A press an assignment took stored no values to drag from, also when its mode ended since.
    if (IsBlocked() || IsInAssignMode() || mPressTakenByAssignment)
        return;
    const float sensitivity = IsPopupClick(inEvent.mods) ? 4000.0f : 250.0f;
    float offsetX = static_cast<float>(juce::roundToInt(inEvent.position.x - inEvent.mouseDownPosition.x));
    float offsetY = static_cast<float>(juce::roundToInt(inEvent.position.y - inEvent.mouseDownPosition.y));
    if (!mRotated)
    {
        offsetY = -offsetY;
    }
    else
    {
        const float x = offsetX;
        offsetX = kToParamScale * (std::cos(kTurn) * x - std::sin(kTurn) * offsetY);
        offsetY = kToParamScale * (std::sin(kTurn) * x + std::cos(kTurn) * offsetY);
    }
    const float diffX = offsetX / sensitivity;
    const float diffY = offsetY / sensitivity;
    const float x = std::clamp(mGuiOldValueNormalizedX + diffX, 0.0f, 1.0f);
    const float y = std::clamp(mGuiOldValueNormalizedY + diffY, 0.0f, 1.0f);
    SetValueOf(GetParamSlots()[0].mParamId, x, true);
    SetValueOf(GetParamSlots()[1].mParamId, y, true);
    if (CLog::GetInstance().IsEnabled("gui_event", CLog::kNotice))
    {
        const auto log = [&](const char* inAxis, float inOld, size_t inIndex, float inDiff, float inOffset)
        {
            std::ostringstream text;
            text << "Joystick::MouseDrag mGuiOldValueNormalized" << inAxis << "=" << inOld
                 << " - mParamFloatValue=" << Axis(inIndex).GetValue() << "\n[LOG] ## sensitivity = " << sensitivity
                 << "\n[LOG] ## mouseDiff" << inAxis << " = " << inDiff << "\n[LOG] ## offset" << inAxis << " = "
                 << inOffset;
            CLog::GetInstance().Write("gui_event", CLog::kNotice, text);
        };
        log("X", mGuiOldValueNormalizedX, 0, diffX, offsetX);
        log("Y", mGuiOldValueNormalizedY, 1, diffY, offsetY);
    }
    SmartComponent::mouseDrag(inEvent);
}

void Joystick::mouseUp(const juce::MouseEvent& inEvent)
{
    // Every edit the press began ends, also when the pad was disabled meanwhile.
    EndEditGestures(*this, mOpenGestures, "Joystick " + getName().toStdString());
    mPressTakenByAssignment = false;
    if (IsBlocked())
        return;
    SmartComponent::mouseUp(inEvent);
}

void Joystick::mouseDoubleClick(const juce::MouseEvent& inEvent)
{
    // A disabled pad resets no more than it drags.
    if (IsInAssignMode() || IsBlocked())
        return;
    if (Axis(0).IsResetable() == 0 || Axis(1).IsResetable() == 0)
        return;
    for (size_t axis = 0; axis < 2; ++axis)
    {
        if (inEvent.mods.isCtrlDown())
            SetValueOf(GetParamSlots()[axis].mParamId, Axis(axis).GetValue(), false);
        else
            SetValueOf(GetParamSlots()[axis].mParamId, 0.5f, true);
    }
}

// ---- painting and attributes ----

void Joystick::PaintBackground(juce::Graphics& ioGraphics)
{
    const juce::Image picture = GetImageFromStrip("image", mCurrentImageIdx);
    if (!picture.isValid() || mNbImages <= 0)
        return;
    const juce::Rectangle<float> all = getLocalBounds().toFloat();
    const auto silhouette = [&] {
        ioGraphics.drawImage(picture, 0, 0, getWidth(), getHeight(), 0, 0, picture.getWidth(), picture.getHeight(),
                             true);
    };
    ioGraphics.setOpacity(1.0f);
    ioGraphics.drawImage(picture, all);
    const int32_t main = GetMainParamIndex();
    if (GetMidiAssignable(GetParamIdFromIdx(main >= 0 ? main : 0)).PaintOverlay(ioGraphics))
        silhouette();
    bool enabled = true;
    for (const juce::Component* component = this; component != nullptr; component = component->getParentComponent())
        enabled = enabled && component->isEnabled();
    if (enabled && isMouseOver(false) && GetHoverColour().getAlpha() != 0)
    {
        ioGraphics.setColour(GetHoverColour());
        silhouette();
    }
}

const Joystick::AttributesMap& Joystick::GetAttributesMap() const
{
    static const AttributesMap sMap = [this]
    {
        using Flags = AttributeRowFlags;
        // The XML build reads both before the joystick exists: the image count may come from the
        // strip's name, and the orientation places the thumb as soon as it is made.
        static const AttributeTable<Joystick> rows{
            {"image-nb", &Joystick::mNbImages, AttributeParse::Number, 0, Flags::MapOnly},
            {"rotate", &Joystick::mRotated, AttributeParse::StrictFlag, false, Flags::MapOnly},
        };
        AttributesMap map("joystick", SmartComponent::GetAttributesMap());
        rows.EnterInto(map);
        return map;
    }();
    return sMap;
}

} // namespace Velmora::JuceVelmoraLib
