#include "jucevelmoralib/src/widgets/keyboards/KeyboardSelector.h"

#include "jucevelmoralib/src/core/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelmoralib/src/core/Utils/XMLUtils.h"
#include "jucevelmoralib/src/declarative/AColour.h"
#include "jucevelmoralib/src/declarative/AttributeTable.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/widgets/keyboards/IKeyboard.h"

#include "basictools/CException.h"

#include <algorithm>
#include <cmath>

#undef VELMORA_FILE
#define VELMORA_FILE "jucevelmoralib/src/widgets/KeyboardSelector.cpp"

namespace Velmora::JuceVelmoraLib {

namespace {
constexpr std::string_view kSelectorSource = VELMORA_LOCATION;
const std::vector<std::string> kRoleNames = {"FirstNote", "LastNote",   "RootNote",
                                             "LowFading", "HighFading", "NotePressed"};

int NoteFromValue(float inValue) noexcept
{
    const float scaled = inValue * 128.0f;
    return scaled >= 0.0f ? static_cast<int>(std::min(scaled, 127.0f)) : 0;
}

void Fail(const std::string& inName, std::string_view inText)
{
    throw CException(inName + std::string(inText), kSelectorSource, __LINE__);
}

// The selector's plain looks and flags; the key range and the colours derived from others are
// read in Create.
const AttributeTable<KeyboardSelectorAttributes>& SelectorRows()
{
    using K = KeyboardSelectorAttributes;
    static const AttributeTable<K> table{
        {"c-border-color", &K::mCBorder, AttributeParse::Colour, juce::Colour(0x00000000u)},
        {"fading-color", &K::mFading, AttributeParse::Colour, juce::Colour(0x00FFFFFFu)},
        {"fill-black-notes", &K::mFillBlackNotes, AttributeParse::Flag, true},
        {"black-active-contour", &K::mBlackActiveContour, AttributeParse::Flag, true},
        {"is-real-kbd", &K::mRealKeyboard, AttributeParse::Flag, false},
        {"selector-mouse-interaction", &K::mMouseInteraction, AttributeParse::Flag, true},
        {"constant-spaced-notes", &K::mConstantSpacing, AttributeParse::Flag, false},
    };
    return table;
}
} // namespace

std::unique_ptr<KeyboardSelector> KeyboardSelector::Create(const rapidxml::xml_node<>& inNode,
                                                           const std::string& inName, DeclarativeUI::SShared& ioShared)
{
    DeclarativeUI::SParameterAttribute params =
        DeclarativeUI::ReadParametersAttributes(inNode, inName, ioShared, "param");
    const XmlNode* style = UIBuilderUtils::GetStyleNode(ioShared, inNode.first_attribute("predefined-style"));
    const auto& constants = ioShared.GetDoubleConstants();
    KeyboardSelectorAttributes record;
    record.mNbKeys =
        static_cast<int>(XMLUtils::GetRequiredAttribute<uint32_t>("nb-keys", &inNode, style, constants, 128u, inName));
    const JuceVelmoraLib::AttributeReader read(inNode, style, ioShared);
    record.mFirstKey = static_cast<int>(read.Unsigned("first-key", 0u, 127u));
    record.mBlackBorder = static_cast<int>(read.Unsigned("black-h-reduc", 1u, 255u));
    record.mBlackHeight = read.Number("black-height", 0.7f, 1.0f);
    record.mBlackWidth = read.Number("black-width", 0.5f, 1.0f);
    const auto colour = [&](std::string_view inAttribute)
    { return AColour::GetColourAttribute(inAttribute, &inNode, style, ioShared, inName); };
    const auto optional = [&](std::string_view inAttribute, juce::Colour inDefault)
    { return AColour::GetOptionalColourAttribute(inAttribute, &inNode, style, ioShared).value_or(inDefault); };
    record.mWhiteInactive = colour("white-inactive");
    record.mWhiteActive = colour("white-active");
    record.mBlackInactive = colour("black-inactive");
    record.mBlackActive = colour("black-active");
    record.mWhitePressedActive =
        optional("white-pressed-active", record.mWhiteInactive.interpolatedWith(record.mWhiteActive, 0.7f));
    record.mWhitePressedInactive =
        optional("white-pressed-inactive", record.mWhiteInactive.interpolatedWith(record.mWhiteActive, 0.3f));
    record.mBlackPressedActive =
        optional("black-pressed-active", record.mBlackInactive.interpolatedWith(record.mBlackActive, 0.7f));
    record.mBlackPressedInactive =
        optional("black-pressed-inactive", record.mBlackInactive.interpolatedWith(record.mBlackActive, 0.3f));
    record.mRootInactive = optional("root-inactive", record.mWhiteActive);
    record.mRootActive = optional("root-active", record.mWhiteInactive);
    SelectorRows().Read(read, record);
    record.mFadingBar = optional("fading-bar-color", record.mFading);
    record.mHideWhenAllAvailable = read.Flag("dontDisplayIfAllRangeAvailable", record.mRealKeyboard);
    const std::string_view keysError = CheckSelectorKeys(record.mFirstKey, record.mNbKeys);
    if (!keysError.empty())
        Fail(inName, keysError);
    auto selector =
        std::make_unique<KeyboardSelector>(inName, ioShared.GetParameterControllerGenerator(),
                                           DeclarativeUI::ParamAttributesWithExpectedNames(params, kRoleNames), record);
    selector->CheckParams(inName, params.mParamIds);
    return selector;
}

const DeclarativeUI::SlotRow<KeyboardSelector> KeyboardSelector::kSlots[] = {
    {"SetActiveZone", &KeyboardSelector::SetActiveZoneSlot},
    {"SetActiveNote", &KeyboardSelector::SetActiveNote},
    {"SetBlackActiveColor", &KeyboardSelector::SetBlackActiveColor},
    {"SetWhiteActiveColor", &KeyboardSelector::SetWhiteActiveColor},
    {"SetAllPressedColor", &KeyboardSelector::SetAllPressedColor},
};

KeyboardSelector::KeyboardSelector(const std::string& inName, DeclarativeUI::IParameterControllerGenerator* inGenerator,
                                   const DeclarativeUI::ParamAttributesWithExpectedNames& inAttributes,
                                   const KeyboardSelectorAttributes& inRecord)
    : SmartComponent(inName),
      IViewControlledWithParamList(inGenerator, inAttributes, this),
      KeyboardSelectorAttributes(inRecord)
{
    using namespace DeclarativeUI;
    RegisterSignal<void(int, int)>("ActiveZoneDragged", e_void_int_int, &mActiveZoneDragged);
    RegisterSignal<void(int)>("RootNoteDragged", e_void_int, &mRootNoteDragged);
    DeclarativeUI::RegisterSlots(*this, kSlots);
}

// ---- Slots ----

void KeyboardSelector::SetActiveZoneSlot(int inFirst, int inLast)
{
    SetActiveZone(inFirst, inLast);
}

void KeyboardSelector::SetActiveNote(int inNote)
{
    SetActiveZone(inNote, inNote);
}

void KeyboardSelector::SetBlackActiveColor(const std::string& inText)
{
    mBlackActive = juce::Colour(ColourFromHexText(inText));
    repaint();
}

void KeyboardSelector::SetWhiteActiveColor(const std::string& inText)
{
    mWhiteActive = juce::Colour(ColourFromHexText(inText));
    repaint();
}

void KeyboardSelector::SetAllPressedColor(const std::string& inText)
{
    const juce::Colour pressed(ColourFromHexText(inText));
    mWhitePressedActive = mWhitePressedInactive = pressed;
    mBlackPressedActive = mBlackPressedInactive = pressed;
    repaint();
}

uint32_t KeyboardSelector::RoleId(size_t inRole) const
{
    const auto& ids = GetParamIdList();
    return inRole < ids.size() ? ids[inRole] : kNoParamId;
}

bool KeyboardSelector::Bound(size_t inRole) const
{
    return RoleId(inRole) != kNoParamId;
}

void KeyboardSelector::CheckParams(const std::string& inName, const std::vector<uint32_t>& inGivenIds)
{
    if (mRealKeyboard && !Bound(kNotePressed))
        Fail(inName, ": Can't be real kbd if no note linked");
    if (Bound(kLowFading) != Bound(kHighFading))
        Fail(inName, ": You need to provide both 2 fading parameters or none");
    if (Bound(kLowFading))
        mFadeBand = 0.2f;
    if (Bound(kNotePressed))
    {
        // The keys' parameters follow it.
        if (inGivenIds.empty() || inGivenIds.back() != RoleId(kNotePressed))
            Fail(inName, ": NotePressed must be the last parameter.");
        std::vector<uint32_t> notes;
        for (int k = 1; k < mNbKeys; ++k)
            notes.push_back(RoleId(kNotePressed) + static_cast<uint32_t>(k));
        if (!notes.empty())
            InitParamControllers(notes);
    }
    if (Bound(kFirstNote) != Bound(kLastNote))
        Fail(inName, ": KeyboardSelector require both FirstNote and LastNote parameters, or none of them.");
}

int KeyboardSelector::NoteOf(size_t inRole)
{
    return NoteFromValue(GetParamController(RoleId(inRole)).GetValue());
}

bool KeyboardSelector::WriteRole(size_t inRole, float inValue, bool inNotify)
{
    if (!Bound(inRole))
        return false;
    const uint32_t id = RoleId(inRole);
    if (GetParamController(id).GetValue() == inValue)
        return false;
    SetValueOf(id, inValue, inNotify);
    return true;
}

void KeyboardSelector::SetActiveZone(int inFirst, int inLast)
{
    const auto [low, high] = ActiveZoneFromArguments(inFirst, inLast);
    mZoneLow = low;
    mZoneHigh = high;
    for (const auto& [role, note] : {std::pair{kFirstNote, low}, std::pair{kLastNote, high}})
        if (Bound(role))
            SetValueOf(RoleId(role), static_cast<float>(note) / 127.0f, true);
    repaint();
}

void KeyboardSelector::UpdateFromParam(uint32_t inParamId)
{
    if (inParamId == kNoParamId || inParamId == mGuard)
        return;
    const uint32_t previous = mGuard;
    mGuard = inParamId;
    struct Restore
    {
        uint32_t& mGuard;
        uint32_t mValue;
        ~Restore() { mGuard = mValue; }
    } restore{mGuard, previous};
    const float v = GetParamController(inParamId).GetValue();
    const int low = Bound(kFirstNote) ? NoteOf(kFirstNote) : 0;
    const int high = Bound(kLastNote) ? NoteOf(kLastNote) : 128;
    const int lowFade = low + (Bound(kLowFading) ? NoteOf(kLowFading) : 0);
    const int highFade = high - (Bound(kHighFading) ? NoteOf(kHighFading) : 0);
    if (inParamId == RoleId(kFirstNote))
    {
        mZoneLow = low;
        if (low > high)
            SetValueOf(RoleId(kLastNote), v, true);
        UpdateFromParam(RoleId(kLowFading));
        UpdateFromParam(RoleId(kHighFading));
    }
    else if (inParamId == RoleId(kLastNote))
    {
        mZoneHigh = high;
        if (low > high)
            SetValueOf(RoleId(kFirstNote), v, true);
        UpdateFromParam(RoleId(kHighFading));
        UpdateFromParam(RoleId(kLowFading));
    }
    else if (inParamId == RoleId(kRootNote))
    {
        mRootNote = NoteFromValue(v);
        ComputeRootMarker();
        repaint();
        return;
    }
    else if (inParamId == RoleId(kLowFading))
    {
        mLowFadeMark = lowFade;
        if (mLowFadeMark > highFade)
        {
            mLowFadeMark = highFade;
            SetValueOf(inParamId, static_cast<float>(highFade - low) / 127.0f, false);
        }
    }
    else if (inParamId == RoleId(kHighFading))
    {
        mHighFadeMark = highFade;
        if (mHighFadeMark < lowFade)
        {
            mHighFadeMark = lowFade;
            SetValueOf(inParamId, static_cast<float>(high - lowFade) / 127.0f, false);
        }
    }
    else if (Bound(kNotePressed))
    {
        const int note = mFirstKey + static_cast<int>(inParamId - RoleId(kNotePressed));
        if (note >= 0 && note < 128)
            mPressed.set(static_cast<size_t>(note), v > 0.0f);
    }
    repaint();
}

void KeyboardSelector::ComputeKeyGeometry()
{
    const float area = (1.0f - mFadeBand) * static_cast<float>(getHeight());
    mKeys = ComputeSelectorKeys(mFirstKey, mNbKeys, static_cast<float>(getWidth()), area, !mConstantSpacing,
                                mBlackWidth, mBlackHeight);
}

const SelectorKey* KeyboardSelector::KeyOf(int inNote) const
{
    const int index = inNote - mFirstKey;
    return index >= 0 && index < static_cast<int>(mKeys.size()) ? &mKeys[static_cast<size_t>(index)] : nullptr;
}

void KeyboardSelector::ComputeRootMarker()
{
    mRootMarker = {};
    const SelectorKey* root = Bound(kRootNote) ? KeyOf(mRootNote) : nullptr;
    if (root == nullptr)
        return;
    const float area = (1.0f - mFadeBand) * static_cast<float>(getHeight());
    float centre = static_cast<float>(root->mX + root->mWidth / 2);
    const float l = 0.15f * area;
    float top = 0.0f;
    if (mBlackHeight <= 0.5f)
        top = ((1.0f - mBlackHeight) * area - l) / 2.0f + mBlackHeight * area;
    else
    {
        top = ((mBlackHeight + mFadeBand) * area - l) / 2.0f;
        if (!root->mBlack)
        {
            const SelectorKey* below = KeyOf(mRootNote - 1);
            const SelectorKey* above = KeyOf(mRootNote + 1);
            const float left = below != nullptr ? static_cast<float>(below->mX + below->mWidth) : 0.0f;
            const float right = above != nullptr ? static_cast<float>(above->mX) : static_cast<float>(getWidth());
            centre = (left + right) / 2.0f;
        }
    }
    int whites = 0;
    for (const auto& key : mKeys)
        whites += key.mBlack ? 0 : 1;
    const float m = static_cast<float>(getWidth()) * 0.7f / static_cast<float>(std::max(whites, 1));
    const int x0 = static_cast<int>(std::floor(centre - m / 2.0f));
    const int x1 = static_cast<int>(std::ceil(centre - m / 2.0f + m));
    const int y0 = static_cast<int>(std::floor(top));
    const int y1 = static_cast<int>(std::ceil(top + l));
    mRootMarker = {x0, y0, x1 - x0, y1 - y0};
}

void KeyboardSelector::LayoutChildren()
{
    ComputeKeyGeometry();
    ComputeRootMarker();
    repaint();
}

void KeyboardSelector::InitAfterAllGUILoaded(DeclarativeUI::SShared&)
{
    mActiveZoneDragged(127, 0);
}

int KeyboardSelector::NoteAt(float inX) const
{
    const int last = mFirstKey + mNbKeys - 1;
    int note = last < 127 ? last + 1 : 127;
    for (const auto& key : mKeys)
        if (static_cast<float>(key.mX + key.mWidth) >= inX)
        {
            note = key.mNote;
            break;
        }
    if (!IsBlackNote(note) && note != last)
        if (const SelectorKey* next = KeyOf(note + 1); next != nullptr && static_cast<float>(next->mX) < inX)
            return note + 1;
    return note;
}

void KeyboardSelector::PlayNoteAt(float inX)
{
    // Past the last key there is no note parameter: the nearest key plays instead.
    const int n = std::clamp(NoteAt(inX), mFirstKey, mFirstKey + mNbKeys - 1);
    if (n == mHeldNote)
        return;
    ReleaseHeldNote();
    mHeldNote = n;
    SetValueOf(RoleId(kNotePressed) + static_cast<uint32_t>(n - mFirstKey), 1.0f, true);
}

void KeyboardSelector::ReleaseHeldNote()
{
    if (mHeldNote != 255)
        SetValueOf(RoleId(kNotePressed) + static_cast<uint32_t>(mHeldNote - mFirstKey), 0.0f, true);
    mHeldNote = 255;
}

void KeyboardSelector::HandleMouse(juce::Point<float> inAt, bool inDrag)
{
    if (!mMouseInteraction)
        return;
    const int n = NoteAt(inAt.x);
    const int previousZone = mInteraction;
    const bool keep = inDrag && (mInteraction <= kZoneHighFade || mInteraction == kZoneWhole);
    if (!keep)
    {
        const auto grown = mRootMarker.expanded(5);
        if (Bound(kRootNote) && grown.toFloat().contains(inAt))
            mInteraction = kZoneRoot;
        else if (inAt.y < mFadeBand * static_cast<float>(getHeight()) && Bound(kLowFading) && Bound(kHighFading))
        {
            const SelectorKey* lowKey = KeyOf(mLowFadeMark);
            const SelectorKey* highKey = KeyOf(mHighFadeMark);
            const float lowEdge = lowKey != nullptr ? static_cast<float>(lowKey->mX) : 0.0f;
            const float highEdge =
                highKey != nullptr ? static_cast<float>(highKey->mX + highKey->mWidth) : static_cast<float>(getWidth());
            mInteraction = std::fabs(lowEdge - inAt.x) < std::fabs(highEdge - inAt.x) ? kZoneLowFade : kZoneHighFade;
        }
        else if (n < mZoneLow)
            mInteraction = kZoneLow;
        else if (n > mZoneHigh)
            mInteraction = kZoneHigh;
        else
        {
            const int lo = std::max(mZoneLow, mFirstKey);
            const int hi = std::min(mZoneHigh, mFirstKey + mNbKeys);
            const int dl = n - lo;
            const int dh = hi - n;
            if (dl <= 6 && dh > 6)
                mInteraction = kZoneLow;
            else if (dl >= 7 && dh < 7)
                mInteraction = kZoneHigh;
            else if (dl >= 7 && dh > 6)
                mInteraction = kZoneWhole;
            else
            {
                const int t = (mZoneHigh - mZoneLow) / 3;
                mInteraction = n - mZoneLow <= t ? kZoneLow : (mZoneHigh - n <= t ? kZoneHigh : kZoneWhole);
            }
        }
    }
    switch (mInteraction)
    {
    case kZoneLow:
    case kZoneLowFade:
        setMouseCursor(juce::MouseCursor::RightEdgeResizeCursor);
        break;
    case kZoneHigh:
    case kZoneHighFade:
        setMouseCursor(juce::MouseCursor::LeftEdgeResizeCursor);
        break;
    case kZoneRoot:
        setMouseCursor(juce::MouseCursor::DraggingHandCursor);
        break;
    case kZoneWhole:
        setMouseCursor(juce::MouseCursor::UpDownLeftRightResizeCursor);
        break;
    default:
        setMouseCursor(juce::MouseCursor::NormalCursor);
        break;
    }
    if (mButtonDown)
    {
        if (mInteraction == kZoneWhole)
        {
            if (mMoving)
            {
                int d = n - mLastNote;
                if (d == 0)
                    return;
                d = std::clamp(d, -mZoneLow, 127 - mZoneHigh);
                const int low = mZoneLow;
                const int high = mZoneHigh;
                if (WriteRole(kFirstNote, static_cast<float>(low + d) / 127.0f) || !inDrag)
                    mActiveZoneDragged(mZoneLow, mZoneHigh);
                if (WriteRole(kLastNote, static_cast<float>(high + d) / 127.0f) || !inDrag)
                    mActiveZoneDragged(mZoneLow, mZoneHigh);
            }
            mLastNote = n;
        }
        else if (mInteraction <= kZoneRoot)
        {
            const bool written = WriteRole(static_cast<size_t>(mInteraction), static_cast<float>(n) / 127.0f);
            if (written || !inDrag)
            {
                if (mInteraction == kZoneRoot)
                    mRootNoteDragged(mRootNote);
                else
                    mActiveZoneDragged(mZoneLow, mZoneHigh);
            }
        }
        else if (mInteraction == kZoneLowFade)
            WriteRole(kLowFading, static_cast<float>(std::max(n - mZoneLow, 0)) / 127.0f);
        else if (mInteraction == kZoneHighFade)
            WriteRole(kHighFading, static_cast<float>(std::max(mZoneHigh - n, 0)) / 127.0f);
    }
    const auto fade = [](int inZone) { return inZone == kZoneLowFade || inZone == kZoneHighFade; };
    if (previousZone != mInteraction && (fade(previousZone) || fade(mInteraction)))
        repaint();
}

void KeyboardSelector::mouseMove(const juce::MouseEvent& inEvent)
{
    if (!mRealKeyboard)
        HandleMouse(inEvent.position, false);
    SmartComponent::mouseMove(inEvent);
}

void KeyboardSelector::mouseExit(const juce::MouseEvent& inEvent)
{
    mInteraction = kZoneWhole;
    repaint();
    SmartComponent::mouseExit(inEvent);
}

void KeyboardSelector::mouseDown(const juce::MouseEvent& inEvent)
{
    mButtonDown = true;
    if (mRealKeyboard)
        PlayNoteAt(inEvent.position.x);
    else
    {
        HandleMouse(inEvent.position, false);
        if (mInteraction == kZoneWhole)
            mMoving = true;
    }
    SmartComponent::mouseDown(inEvent);
}

void KeyboardSelector::mouseDrag(const juce::MouseEvent& inEvent)
{
    mButtonDown = true;
    if (mRealKeyboard)
        PlayNoteAt(inEvent.position.x);
    else
        HandleMouse(inEvent.position, true);
    SmartComponent::mouseDrag(inEvent);
}

void KeyboardSelector::mouseUp(const juce::MouseEvent&)
{
    mButtonDown = false;
    if (mRealKeyboard)
    {
        ReleaseHeldNote();
        return;
    }
    if (mInteraction == kZoneLow || mInteraction == kZoneHigh)
        mActiveZoneDragged(127, 0);
    else if (mInteraction == kZoneWhole)
    {
        mMoving = false;
        mActiveZoneDragged(127, 0);
    }
    else if (mInteraction == kZoneRoot)
        mRootNoteDragged(255);
}

juce::Rectangle<int> KeyboardSelector::KeyBounds(const SelectorKey& inKey) noexcept
{
    return {inKey.mX, 0, inKey.mWidth, inKey.mHeight};
}

void KeyboardSelector::PaintBlackKey(juce::Graphics& ioGraphics, const SelectorKey& inKey, bool inActive,
                                     int inContourSide)
{
    const bool pressed = mPressed.test(static_cast<size_t>(inKey.mNote));
    const juce::Colour colour =
        pressed ? (inActive ? mBlackPressedActive : mBlackPressedInactive) : (inActive ? mBlackActive : mBlackInactive);
    const juce::Rectangle<int> bounds = KeyBounds(inKey);
    if (mFillBlackNotes)
    {
        ioGraphics.setColour(colour);
        ioGraphics.fillRect(bounds);
    }
    else
    {
        // A hollow key: its border in the black colour, its inside in the white (or pressed) one.
        ioGraphics.setColour(inActive ? mBlackActive : mBlackInactive);
        ioGraphics.fillRect(bounds);
        ioGraphics.setColour(pressed ? colour : (inActive ? mWhiteActive : mWhiteInactive));
        ioGraphics.fillRect(inKey.mX + 1, mBlackBorder, inKey.mWidth < 3 ? 0 : inKey.mWidth - 2,
                            std::max(0, inKey.mHeight - 2 * mBlackBorder));
    }
    ioGraphics.excludeClipRegion({inKey.mX, -1, inKey.mWidth, inKey.mHeight + 2});
    if (inContourSide != 0 && mBlackActiveContour)
        PaintKeyContour(ioGraphics, inKey, inActive, inContourSide);
}

void KeyboardSelector::PaintKeyContour(juce::Graphics& ioGraphics, const SelectorKey& inKey, bool inActive,
                                       int inContourSide)
{
    // The frame around the key, less the neighbour on that side, stays clear of the white keys.
    const juce::Rectangle<int> bounds = KeyBounds(inKey);
    juce::RectangleList<int> frame(bounds.expanded(1));
    frame.subtract(bounds);
    if (const SelectorKey* neighbour = KeyOf(inKey.mNote + inContourSide))
        frame.subtract(KeyBounds(*neighbour));
    ioGraphics.setColour(inActive ? mWhiteActive : mWhiteInactive);
    ioGraphics.fillRectList(frame);
    for (const auto& part : frame)
        ioGraphics.excludeClipRegion(part);
}

void KeyboardSelector::PaintBlackKeys(juce::Graphics& ioGraphics)
{
    const bool empty = mZoneHigh < mZoneLow;
    const int lastKey = mFirstKey + mNbKeys;
    for (const SelectorKey& key : mKeys)
    {
        if (!key.mBlack)
            continue;
        const int n = key.mNote;
        if (empty)
            PaintBlackKey(ioGraphics, key, false, 0);
        else if (n < mZoneLow)
            PaintBlackKey(ioGraphics, key, false, n == mZoneLow - 1 ? +1 : 0);
        else if (n <= std::min(mZoneHigh, lastKey))
            PaintBlackKey(ioGraphics, key, true, n == mZoneLow ? -1 : (n == mZoneHigh ? +1 : 0));
        else
            PaintBlackKey(ioGraphics, key, false, n == mZoneHigh + 1 ? -1 : 0);
    }
}

void KeyboardSelector::PaintWhiteKeys(juce::Graphics& ioGraphics, float inAreaHeight)
{
    const bool empty = mZoneHigh < mZoneLow;
    const auto active = [&](int inNote) { return !empty && Active(inNote); };
    const int areaRows = static_cast<int>(inAreaHeight);
    const int last = mFirstKey + mNbKeys - 1;
    // The frame of the zone along the top and the bottom row of the keys.
    float u = 0.0f;
    int d = 0;
    int a = -1;
    if (mConstantSpacing)
    {
        u = static_cast<float>(getWidth()) / static_cast<float>(std::max(mNbKeys, 1));
        d = mZoneLow - mFirstKey + (IsBlackNote(mZoneLow) ? 1 : 0);
        a = mZoneHigh - mFirstKey - (IsBlackNote(mZoneHigh) ? 1 : 0);
    }
    else if (mZoneHigh >= mFirstKey)
    {
        int whites = 0;
        int ordinal = 0;
        d = -1;
        for (const SelectorKey& key : mKeys)
        {
            if (key.mBlack)
                continue;
            // A zone beginning below the keyboard is framed from its first key.
            if (d < 0 && key.mNote >= mZoneLow)
                d = ordinal;
            if (key.mNote <= mZoneHigh)
                a = ordinal;
            ++ordinal;
            ++whites;
        }
        if (d < 0)
            d = whites;
        u = static_cast<float>(getWidth()) / static_cast<float>(std::max(whites, 1));
    }
    if (!empty && a >= d)
    {
        const int from = static_cast<int>(std::floor(static_cast<float>(d) * u));
        const int to = static_cast<int>(std::ceil(static_cast<float>(a + 1) * u));
        ioGraphics.setColour(mBlackActive);
        for (const int row : {0, areaRows - 1})
        {
            ioGraphics.fillRect(from, row, to - from, 1);
            ioGraphics.excludeClipRegion({from, row, to - from, 1});
        }
    }
    const SelectorKey* previous = nullptr;
    for (const SelectorKey& key : mKeys)
    {
        if (key.mBlack)
            continue;
        const bool on = active(key.mNote);
        const bool pressed = mPressed.test(static_cast<size_t>(key.mNote));
        ioGraphics.setColour(pressed ? (on ? mWhitePressedActive : mWhitePressedInactive)
                                     : (on ? mWhiteActive : mWhiteInactive));
        ioGraphics.fillRect(key.mX + 1, 0, key.mWidth < 2 ? 0 : key.mWidth - 1, key.mHeight);
        juce::Colour separator = on || (previous != nullptr && active(previous->mNote)) ? mBlackActive : mBlackInactive;
        if (key.mNote % 12 == 0 && mCBorder.getARGB() != 0)
            separator = mCBorder;
        ioGraphics.setColour(separator);
        ioGraphics.fillRect(key.mX, 0, 1, key.mHeight);
        previous = &key;
    }
    ioGraphics.setColour(active(last) ? mBlackActive : mBlackInactive);
    ioGraphics.fillRect(getWidth() - 1, 0, 1, areaRows);
    ioGraphics.setColour(mBlackInactive);
    ioGraphics.fillRect(0, 0, getWidth(), 1);
    ioGraphics.fillRect(0, areaRows - 1, getWidth(), 1);
}

void KeyboardSelector::PaintFading(juce::Graphics& ioGraphics)
{
    if (!Bound(kLowFading))
        return;
    const auto band = static_cast<float>(static_cast<int>(mFadeBand * static_cast<float>(getHeight())));
    const auto height = static_cast<float>(getHeight());
    const int last = mFirstKey + mNbKeys - 1;
    const auto key = [&](int inNote) { return KeyOf(std::clamp(inNote, mFirstKey, last)); };
    // A white key next to a black one is bounded by that black key's edge.
    const auto blackBelow = [&](const SelectorKey& inKey) -> const SelectorKey*
    {
        const SelectorKey* below = inKey.mBlack ? nullptr : KeyOf(inKey.mNote - 1);
        return below != nullptr && below->mBlack ? below : nullptr;
    };
    const auto blackAbove = [&](const SelectorKey& inKey) -> const SelectorKey*
    {
        const SelectorKey* above = inKey.mBlack ? nullptr : KeyOf(inKey.mNote + 1);
        return above != nullptr && above->mBlack ? above : nullptr;
    };
    const auto lowEdge = [&](int inNote, bool inZoneEdge)
    {
        const SelectorKey* k = key(inNote);
        if (k == nullptr)
            return 0.0f;
        if (const SelectorKey* black = blackBelow(*k))
            return static_cast<float>(black->mX + black->mWidth + (inZoneEdge ? 1 : 0));
        return static_cast<float>(k->mX - (inZoneEdge && k->mBlack ? 1 : 0));
    };
    const auto highEdge = [&](int inNote, bool inZoneEdge)
    {
        const SelectorKey* k = key(inNote);
        if (k == nullptr)
            return static_cast<float>(getWidth());
        if (const SelectorKey* black = blackAbove(*k))
            return static_cast<float>(black->mX - (inZoneEdge ? 1 : 0));
        return static_cast<float>(k->mX + k->mWidth + (inZoneEdge ? 1 : 0));
    };
    const float e = lowEdge(mZoneLow, true);
    const float h = lowEdge(mLowFadeMark, false);
    const float o = highEdge(mHighFadeMark, false);
    const float w = highEdge(mZoneHigh, true);
    ioGraphics.setColour(mFading);
    if (mLowFadeMark != mZoneLow)
    {
        juce::Path triangle;
        triangle.addTriangle(e, band, h, band, e, height);
        ioGraphics.fillPath(triangle);
    }
    if (mHighFadeMark != mZoneHigh)
    {
        juce::Path triangle;
        triangle.addTriangle(o, band, w, band, w, height);
        ioGraphics.fillPath(triangle);
    }
    const bool highlighted = mInteraction == kZoneLowFade || mInteraction == kZoneHighFade;
    ioGraphics.setColour(highlighted ? mFadingBar.interpolatedWith(juce::Colours::white, 0.2f) : mFadingBar);
    ioGraphics.fillRect(juce::Rectangle<float>(h, 0.0f, o - h, band - 1.0f));
}

void KeyboardSelector::PaintRootMarker(juce::Graphics& ioGraphics, int inTop)
{
    if (mRootMarker.isEmpty() || !Bound(kRootNote) || KeyOf(mRootNote) == nullptr)
        return;
    const int last = mFirstKey + mNbKeys - 1;
    // Over the keys outside the zone in one colour, over those inside in the other: a marker at
    // the zone's edge shows the edge.
    for (const bool inside : {false, true})
    {
        juce::RectangleList<int> area;
        for (int n = mRootNote - 1; n <= std::min(mRootNote + 1, last); ++n)
            if (const SelectorKey* key = KeyOf(n); key != nullptr && Active(n) == inside)
                area.add(KeyBounds(*key).translated(0, inTop));
        for (int n = mRootNote - 1; n <= std::min(mRootNote + 1, last); ++n)
            if (const SelectorKey* key = KeyOf(n); key != nullptr && key->mBlack && Active(n) != inside)
                area.subtract(KeyBounds(*key).translated(0, inTop));
        juce::Graphics::ScopedSaveState state(ioGraphics);
        if (!ioGraphics.reduceClipRegion(area))
            continue;
        ioGraphics.setColour(inside ? mRootInactive : mRootActive);
        ioGraphics.fillRect(mRootMarker);
    }
    ioGraphics.excludeClipRegion(mRootMarker);
}

void KeyboardSelector::PaintBackground(juce::Graphics& ioGraphics)
{
    SmartComponent::PaintBackground(ioGraphics);
    if (mHideWhenAllAvailable && mZoneLow <= mFirstKey && mZoneHigh >= mFirstKey + mNbKeys)
        return;
    const auto top = static_cast<int>(mFadeBand * static_cast<float>(getHeight()));
    const float area = (1.0f - mFadeBand) * static_cast<float>(getHeight());
    {
        juce::Graphics::ScopedSaveState state(ioGraphics);
        ioGraphics.setOrigin(0, top);
        ioGraphics.excludeClipRegion({0, -2, getWidth(), 2});
        PaintBlackKeys(ioGraphics);
        PaintWhiteKeys(ioGraphics, area);
    }
    PaintFading(ioGraphics);
    PaintRootMarker(ioGraphics, top);
}

} // namespace Velmora::JuceVelmoraLib
