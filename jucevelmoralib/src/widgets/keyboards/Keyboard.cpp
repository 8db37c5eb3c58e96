#include "jucevelmoralib/src/widgets/keyboards/Keyboard.h"

#include "jucevelmoralib/src/core/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelmoralib/src/core/Utils/XMLUtils.h"
#include "jucevelmoralib/src/declarative/AttributeReader.h"
#include "jucevelmoralib/src/declarative/ParametersAttributes.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/declarative/Skin/VelmoraImageManager.h"
#include "jucevelmoralib/src/widgets/keyboards/KeyboardKey.h"

#include "basictools/CException.h"
#include "basictools/CLog.h"
#include "basictools/CSingleton.h"
#include "basictools/Resources.h"
#include "basictools/xml_tools.h"

#include <cmath>
#include <cstdlib>

#undef VELMORA_FILE
#define VELMORA_FILE "jucevelmoralib/src/widgets/Keyboard.cpp"

namespace Velmora::JuceVelmoraLib {

namespace {
constexpr std::string_view kKeyboardWidgetSource = VELMORA_LOCATION;

std::string ReplaceSize(std::string inText, const std::string& inSize)
{
    for (size_t at = inText.find("__SIZE__"); at != std::string::npos; at = inText.find("__SIZE__", at + inSize.size()))
        inText.replace(at, 8, inSize);
    return inText;
}
} // namespace

std::unique_ptr<Keyboard> Keyboard::Create(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                           DeclarativeUI::SShared& ioShared)
{
    // In the order the keyboard's description gives. The keys' own attributes are the element's; the
    // style serves the drag margin and the images' size only.
    const JuceVelmoraLib::AttributeReader read(inNode, ioShared);
    const JuceVelmoraLib::AttributeReader own(&inNode, ioShared, false);
    const DeclarativeUI::SParameterAttribute params =
        DeclarativeUI::ReadParametersAttributes(inNode, inName, ioShared, "param");
    for (const char* required : {"img-path", "midi-first", "nb-keys"})
        own.Required(required, {}, kKeyboardWidgetSource, __LINE__);
    Settings settings;
    settings.mFirstParamId =
        params.mParamId == DeclarativeUI::IViewControlled::kNoParamId ? -1 : static_cast<int>(params.mParamId);
    // The numbers as atoi and atof read the element's text: an empty or other text gives 0; only an
    // absent attribute keeps the default.
    settings.mScaleKeysPosX = own.AtoNumber<float>("scale-keys-pos-x", settings.mScaleKeysPosX);
    settings.mTransparency = own.AtoNumber<int>("transparency", 0) > 0;
    settings.mAdjustSpacing = own.AtoNumber<int>("adjust-spacing", 0) > 0;
    settings.mMinimalSpacing = own.Integer("minimal-spacing", 0);
    const std::string path = ioShared.BasicShared::SubstituteConstants(own.Raw("img-path"));
    if (read.Has("drag-margin"))
        settings.mDragMargin = XMLUtils::TruncateToInt32(read.Double("drag-margin", 10.0));
    const bool only200p = read.Flag("only-200p-images", true);
    settings.mMidiFirst = own.AtoNumber<int>("midi-first", 0);
    const int nbKeys = own.AtoNumber<int>("nb-keys", 0);

    const std::string resolved = ReplaceSize(path, CSingleton<VelmoraImageManager>::GetInstance().GetSizeName());
    std::string found;
    if (!Resources::GetInstance().FindFile(resolved, found, true))
        throw CException("Keyboard pictures not found: " + resolved, kKeyboardWidgetSource, __LINE__);
    const size_t at = resolved.empty() ? std::string::npos : found.find(resolved);
    const std::string root = at == std::string::npos ? std::string() : found.substr(0, at);
    KeyPictureTable pictures =
        ReadKeyPictures(found, only200p ? found : root + path, settings.mMidiFirst, nbKeys, settings.mScaleKeysPosX);
    return std::make_unique<Keyboard>(inName, ioShared.GetParameterControllerGenerator(), settings,
                                      std::move(pictures));
}

Keyboard::Keyboard(const std::string& inName, DeclarativeUI::IParameterControllerGenerator* inGenerator,
                   const Settings& inSettings, KeyPictureTable inPictures)
    : SmartComponent(inName),
      ISmartComponentListener(inName + "_Listener"),
      mParamGenerator(inGenerator),
      mSettings(inSettings),
      mSplitKeys(inPictures.mSplitKeys),
      mInput(
          "Keyboard", [this](unsigned inNote) { return mKeys.count(inNote) != 0; },
          [this](unsigned inNote, float inValue) { WriteNote(inNote, inValue); })
{
    for (auto& [note, pictures] : inPictures.mKeys)
        mKeys[note].mPictures = pictures;
}

Keyboard::~Keyboard()
{
    for (auto& [note, key] : mKeys)
        for (KeyboardKey* part : {key.mKey, key.mBottomKey})
            if (part != nullptr)
                part->RemoveListener(this);
}

KeyboardKey* Keyboard::GetKey(unsigned inNote) const
{
    const auto found = mKeys.find(inNote);
    return found == mKeys.end() ? nullptr : found->second.mKey;
}

void Keyboard::InitAsynchronouslyAtTheEnd()
{
    for (auto& [note, key] : mKeys)
        key.mKey = key.mBottomKey = nullptr;
    ClearChildEntries();
    // "nb-keys" 0: no key, and no first key to take the origin from.
    if (mKeys.empty())
        return;
    // The first key is the note "midi-first" (the build checked it).
    const auto& first = mKeys.begin()->second.mPictures;
    mOriginX = std::min(first.mDownX, first.mUpX);
    const std::string name = getName().toStdString();
    int index = 0;
    const int count = static_cast<int>(mKeys.size());
    for (auto& [note, key] : mKeys)
    {
        OffsetKeyPositions(note);
        const auto paramId = static_cast<uint32_t>(mSettings.mFirstParamId + index);
        const bool front = mSettings.mTransparency && index < count / 2;
        for (bool bottom : {false, true})
        {
            if (bottom && !(mSplitKeys && !key.mPictures.mDownBottomImage.empty()))
                continue;
            auto owned = std::make_unique<KeyboardKey>(name + "_" + std::to_string(note) + (bottom ? "_Bottom" : ""),
                                                       note, mParamGenerator, paramId);
            KeyboardKey* part = owned.get();
            const std::string& on = bottom ? key.mPictures.mDownBottomImage : key.mPictures.mDownImage;
            const std::string& off = bottom ? key.mPictures.mUpBottomImage : key.mPictures.mUpImage;
            for (const char* attribute : {"img-on", "img-hover-on"})
                part->SetImageAttribute(attribute, on, false);
            for (const char* attribute : {"img-off", "img-hover-off"})
                part->SetImageAttribute(attribute, off, false);
            part->AddListener(this);
            int width = 0;
            int height = 0;
            part->GetImageSize("img-off", width, height);
            // A key without a released picture keeps its "none" position, -1, moved by the origin.
            part->setBounds(key.mPictures.mUpX, 0, width, height);
            addChildComponent(part, front ? -1 : 0);
            part->setVisible(true);
            AddSmartChild(std::move(owned));
            (bottom ? key.mBottomKey : key.mKey) = part;
        }
        ++index;
    }
    if (mSplitKeys)
        StackSplitKeys();
    LayoutChildren();
}

void Keyboard::LayoutChildren()
{
    SmartComponent::LayoutChildren();
    const auto height = static_cast<float>(getHeight());
    for (auto& [note, key] : mKeys)
    {
        if (key.mKey == nullptr || key.mKey->getWidth() <= 0)
            continue;
        const int x = key.mKey->getX();
        // A lambda may not name a structured binding for every compiler.
        auto* const button = key.mKey;
        const auto scaled = [&](std::string_view inImage, int& outX, int& outWidth, int& outHeight)
        {
            outX = x;
            outWidth = 0;
            outHeight = 0;
            int width = 0;
            int imageHeight = 0;
            if (!button->GetImageSize(inImage, width, imageHeight) || imageHeight <= 0)
                return;
            // The scale in float, the products in double: a 100-pixel keyboard over 3-pixel pictures
            // scales by 33.333332 and draws 99-pixel keys.
            const float s = height / static_cast<float>(imageHeight);
            outWidth = static_cast<int>(width * static_cast<double>(s));
            outHeight = static_cast<int>(imageHeight * static_cast<double>(s));
        };
        scaled("img-on", key.mPressedX, key.mPressedWidth, key.mPressedHeight);
        scaled("img-off", key.mReleasedX, key.mReleasedWidth, key.mReleasedHeight);
        // Every layout shows the released geometry; a key that is down takes its pressed one again
        // at its next toggle.
        SetKeyBounds(note, false);
    }
    if (mSettings.mAdjustSpacing)
        EqualiseWhiteGaps();
}

void Keyboard::EqualiseWhiteGaps()
{
    // Steps back to the previous white note, by note modulo 12 (0: a black key).
    static constexpr int kStep[12] = {1, 0, 2, 0, 2, 1, 0, 2, 0, 2, 0, 2};
    const auto previous = [&](unsigned inNote) -> KeyDesc*
    {
        const auto found = mKeys.find(inNote);
        if (found == mKeys.end() || found->second.mKey == nullptr || found->second.mKey->getWidth() <= 0 ||
            IsBlackNote(static_cast<int>(inNote)) || inNote < static_cast<unsigned>(kStep[inNote % 12]))
            return nullptr;
        const auto before = mKeys.find(inNote - static_cast<unsigned>(kStep[inNote % 12]));
        return before == mKeys.end() ? nullptr : &before->second;
    };
    const auto gapBefore = [&](unsigned inNote, const KeyDesc& inPrevious)
    { return mKeys.at(inNote).mPressedX - (inPrevious.mPressedX + inPrevious.mPressedWidth); };
    int gapMin = 1000;
    for (const auto& [note, key] : mKeys)
        if (const KeyDesc* before = previous(note))
            gapMin = std::min(gapMin, gapBefore(note, *before));
    const int spacing = std::max(gapMin, mSettings.mMinimalSpacing);
    for (auto& [note, key] : mKeys)
        if (KeyDesc* before = previous(note))
            if (const int delta = gapBefore(note, *before) - spacing; delta != 0)
            {
                before->mPressedWidth += delta;
                before->mReleasedWidth += delta;
                SetKeyBounds(note - static_cast<unsigned>(kStep[note % 12]), false);
            }
}

void Keyboard::StackSplitKeys()
{
    const auto n = static_cast<int>(mKeys.size());
    const int f = mSettings.mMidiFirst;
    const auto front = [&](int inNote, bool inBottom)
    {
        const auto found = mKeys.find(static_cast<unsigned>(inNote));
        if (found == mKeys.end())
            return;
        if (KeyboardKey* part = inBottom ? found->second.mBottomKey : found->second.mKey)
            part->toFront(false);
    };
    StackKeyParts(f, n, front);
}

void Keyboard::OffsetKeyPositions(unsigned inNote)
{
    const auto found = mKeys.find(inNote);
    if (found == mKeys.end())
        return;
    found->second.mPictures.mDownX -= mOriginX;
    found->second.mPictures.mUpX -= mOriginX;
}

void Keyboard::SetKeyBounds(unsigned inNote, bool inPressed)
{
    const auto found = mKeys.find(inNote);
    if (found == mKeys.end() || found->second.mKey == nullptr)
        return;
    const KeyDesc& key = found->second;
    const juce::Rectangle<int> bounds =
        inPressed ? juce::Rectangle<int>(key.mPressedX, 0, key.mPressedWidth, key.mPressedHeight)
                  : juce::Rectangle<int>(key.mReleasedX, 0, key.mReleasedWidth, key.mReleasedHeight);
    found->second.mKey->setBounds(bounds);
    if (mSplitKeys && found->second.mBottomKey != nullptr)
        found->second.mBottomKey->setBounds(bounds);
}

void Keyboard::WriteNote(unsigned inNote, float inValue)
{
    KeyboardKey* key = GetKey(inNote);
    if (key == nullptr)
        return;
    DeclarativeUI::IParameterController& controller = key->GetParamController();
    VLOG_AT("gui_event", CLog::kNotice, "Keyboard key clicked, param:", key->GetParamName(), " velocity:", inValue);
    controller.BeginEdit();
    key->SetValue(inValue, true);
    controller.EndEdit();
}

unsigned Keyboard::GetVelocity(int inIsBlackKey, bool inPlainRatio, const int& inPosition, const int& inExtent)
{
    return ImageKeyboardVelocity(inIsBlackKey, inPlainRatio, inPosition, inExtent);
}

void Keyboard::onSmartComponentClicked(DeclarativeUI::SmartComponent* inSender, const juce::MouseEvent& inEvent)
{
    auto* key = dynamic_cast<KeyboardKey*>(inSender);
    if (key == nullptr)
        return;
    const unsigned note = key->GetNote();
    const unsigned velocity =
        GetVelocity(IsBlackNote(static_cast<int>(note)) ? 1 : 0, false, inEvent.y, key->getHeight());
    mInput.NoteOnMouse(note, velocity, note);
    if (mSplitKeys)
        if (auto* held = mInput.Find(note))
        {
            held->mX = key->getX() + inEvent.x;
            held->mY = key->getY() + inEvent.y;
        }
}

void Keyboard::onSmartComponentMouseUp(DeclarativeUI::SmartComponent* inSender, const juce::MouseEvent& /*inEvent*/)
{
    auto* key = dynamic_cast<KeyboardKey*>(inSender);
    if (key == nullptr)
        return;
    mInput.NoteOffMouse(key->GetNote(), mSplitKeys);
    if (mSplitKeys)
        mInput.Forget(key->GetNote());
}

void Keyboard::onSmartComponentMouseDrag(DeclarativeUI::SmartComponent* inSender, const juce::MouseEvent& inEvent)
{
    auto* key = dynamic_cast<KeyboardKey*>(inSender);
    if (key == nullptr)
        return;
    const unsigned parent = key->GetNote();
    const juce::Point<int> at = key->getPosition() + juce::Point<int>(inEvent.x, inEvent.y);
    auto* target = dynamic_cast<KeyboardKey*>(getComponentAt(at));
    KeyboardNoteInput::HeldNote* held = mInput.Find(parent);
    if (target == nullptr || held == nullptr)
        return;
    const unsigned note = target->GetNote();
    if (mSplitKeys)
    {
        const auto margin = static_cast<int>(std::ceil(GetScale() * static_cast<float>(mSettings.mDragMargin)));
        if (!KeyboardNoteInput::AcceptsSplitMove(*held, note, at.x, at.y - target->getY(), margin))
            return;
        held->mX = at.x;
        held->mY = at.y;
    }
    else if (note == held->mNote)
        return;
    const float ratio =
        target->getHeight() > 0 ? static_cast<float>(inEvent.y) / static_cast<float>(target->getHeight()) : 0.0f;
    mInput.MoveTo(parent, note, VelocityFromRatio(ratio), mSplitKeys);
}

void Keyboard::onSmartComponentToggled(DeclarativeUI::SmartComponent* inSender)
{
    if (auto* key = dynamic_cast<KeyboardKey*>(inSender))
        SetKeyBounds(key->GetNote(), key->IsToggled());
}

} // namespace Velmora::JuceVelmoraLib
