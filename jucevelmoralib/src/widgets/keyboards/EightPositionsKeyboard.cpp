#include "jucevelmoralib/src/widgets/keyboards/EightPositionsKeyboard.h"

#include "jucevelmoralib/src/declarative/AttributeReader.h"
#include "jucevelmoralib/src/declarative/ParametersAttributes.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/declarative/Skin/VelmoraImageManager.h"

#include "basictools/CException.h"
#include "basictools/CLog.h"
#include "basictools/CSingleton.h"
#include "basictools/Resources.h"
#include "basictools/xml_tools.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#undef VELMORA_FILE
#define VELMORA_FILE "jucevelmoralib/src/widgets/EightPositionsKeyboard.cpp"

namespace Velmora::JuceVelmoraLib {

namespace {
constexpr std::string_view kEightPositionsWidgetSource = VELMORA_LOCATION;

std::string ReplaceSize(std::string inText, const std::string& inSize)
{
    for (size_t at = inText.find("__SIZE__"); at != std::string::npos; at = inText.find("__SIZE__", at + inSize.size()))
        inText.replace(at, 8, inSize);
    return inText;
}

VelmoraImageManager& Images()
{
    return CSingleton<VelmoraImageManager>::GetInstance();
}
} // namespace

EightPositionsKeyboardKey::EightPositionsKeyboardKey(const std::string& inName, unsigned inNote,
                                                     DeclarativeUI::IParameterControllerGenerator* inGenerator,
                                                     uint32_t inParamId)
    : KeyboardKey(inName, inNote, inGenerator, inParamId, "EightPositionsKeyboard")
{
    // The keyboard places its keys from their pictures; a saved layout must not pin them.
    SetShouldSaveBounds(false);
}

std::string EightPositionsKeyboardKey::GetKeyPositionImagePath(int inPosition) const
{
    if (inPosition < 0 || static_cast<size_t>(inPosition) >= mPositionPaths.size())
    {
        VLOG_AT("internal", CLog::kError,
                "[EightPositionsKeyboard] Trying to access an element at an invalid position, mPositionPaths size : ",
                mPositionPaths.size(), " , position : ", inPosition);
        return {};
    }
    if (mPositionPaths[static_cast<size_t>(inPosition)].empty())
    {
        VLOG_AT("internal", CLog::kError, "[EightPositionsKeyboard] Position path is an empty string");
        return {};
    }
    return ReplaceSize(mPositionPaths[static_cast<size_t>(inPosition)], Images().GetSizeName());
}

void EightPositionsKeyboardKey::UpdateImage()
{
    const std::string path = GetKeyPositionImagePath(mPosition);
    mImage = path.empty() ? juce::Image() : Images().LoadImage(path);
    repaint();
}

void EightPositionsKeyboardKey::PaintBackground(juce::Graphics& ioGraphics)
{
    if (mImage.isValid())
        ioGraphics.drawImage(mImage, juce::Rectangle<float>(0.0f, 0.0f, static_cast<float>(getWidth()),
                                                            static_cast<float>(getHeight())));
}

bool EightPositionsKeyboardKey::hitTest(int inX, int inY)
{
    VLOG_AT("gui_event", CLog::kNotice, "Down  on component ", getName().toStdString());
    if (!mImage.isValid())
        return GetBackground().GetColour().getAlpha() > 0;
    if (getWidth() <= 0 || getHeight() <= 0)
        return false;
    const int x = static_cast<int>(static_cast<float>(inX) * static_cast<float>(mImage.getWidth()) /
                                   static_cast<float>(getWidth()));
    const int y = static_cast<int>(static_cast<float>(inY) * static_cast<float>(mImage.getHeight()) /
                                   static_cast<float>(getHeight()));
    return mImage.getPixelAt(x, y).getAlpha() >= 64;
}

std::unique_ptr<EightPositionsKeyboard> EightPositionsKeyboard::Create(const rapidxml::xml_node<>& inNode,
                                                                       const std::string& inName,
                                                                       DeclarativeUI::SShared& ioShared)
{
    const DeclarativeUI::SParameterAttribute params =
        DeclarativeUI::ReadParametersAttributes(inNode, inName, ioShared, "param");
    // The element's own attributes: no style.
    const JuceVelmoraLib::AttributeReader own(&inNode, ioShared, false);
    for (const char* required : {"img-path", "midi-first", "nb-keys"})
        own.Required(required, {}, kEightPositionsWidgetSource, __LINE__);
    // In the order the keyboard's description gives. Only the folder takes the constants: the numbers
    // are the element's text as atoi and atof read it (an empty or other text gives 0), and only an
    // absent attribute keeps the default.
    const float scale = own.AtoNumber<float>("scale-keys-pos-x", 1.0f);
    const bool transparency = own.AtoNumber<int>("transparency", 0) > 0;
    const std::string path = own.Text("img-path");
    const int midiFirst = own.AtoNumber<int>("midi-first", 0);
    const int nbKeys = own.AtoNumber<int>("nb-keys", 0);
    const std::string resolved = ReplaceSize(path, Images().GetSizeName());
    std::string found;
    if (!Resources::GetInstance().FindFile(resolved + "/info.txt", found, true))
        throw CException("EightPositionsKeyboard pictures not found: " + resolved, kEightPositionsWidgetSource,
                         __LINE__);
    auto keys = FillMapKeysInfos(found.substr(0, found.rfind('/')), midiFirst, nbKeys);
    // The paths keep "__SIZE__" in place of the size name, so that the pictures follow a later size.
    if (const std::string& size = Images().GetSizeName(); !size.empty())
        for (auto& [note, pictures] : keys)
            for (auto* paths : {&pictures.mLower, &pictures.mUpper})
                for (std::string& path : *paths)
                    for (size_t at = path.find(size); at != std::string::npos; at = path.find(size, at + 8))
                        path.replace(at, size.size(), "__SIZE__");
    // Without "black-key-height" the black-key zone is measured from the first black picture pressed.
    const int blackKeyHeight = own.AtoNumber<int>("black-key-height", -1);
    return std::make_unique<EightPositionsKeyboard>(inName, ioShared.GetParameterControllerGenerator(), params.mParamId,
                                                    scale, transparency, blackKeyHeight, std::move(keys));
}

EightPositionsKeyboard::EightPositionsKeyboard(const std::string& inName,
                                               DeclarativeUI::IParameterControllerGenerator* inGenerator,
                                               uint32_t inFirstParamId, float inScaleKeysPosX, bool inTransparency,
                                               int inBlackKeyHeight, std::map<unsigned, EightPositionPictures> inKeys)
    : SmartComponent(inName),
      ISmartComponentListener(inName + "_Listener"),
      mParamGenerator(inGenerator),
      mFirstParamId(inFirstParamId),
      mScaleKeysPosX(inScaleKeysPosX),
      mTransparency(inTransparency),
      mBlackKeyZone(1.0f),
      mBlackKeyZoneKnown(inBlackKeyHeight >= 0),
      mBlackKeyHeight(std::max(inBlackKeyHeight, 0)),
      mContainer(inName + "_Transformed"),
      mInput(
          "EightPositionsKeyboard", [this](unsigned inNote) { return mKeys.count(inNote) != 0; },
          [this](unsigned inNote, float inValue) { WriteNote(inNote, inValue); }, KeyboardNoteInput::kHeldNote)
{
    for (auto& [note, pictures] : inKeys)
        mKeys[note].mPictures = pictures;
}

EightPositionsKeyboard::~EightPositionsKeyboard()
{
    for (auto& [note, key] : mKeys)
        for (EightPositionsKeyboardKey* half : {key.mUpper, key.mLower})
            if (half != nullptr)
                half->RemoveListener(this);
}

EightPositionsKeyboardKey* EightPositionsKeyboard::GetUpper(unsigned inNote) const
{
    const auto found = mKeys.find(inNote);
    return found == mKeys.end() ? nullptr : found->second.mUpper;
}

EightPositionsKeyboardKey* EightPositionsKeyboard::GetLower(unsigned inNote) const
{
    const auto found = mKeys.find(inNote);
    return found == mKeys.end() ? nullptr : found->second.mLower;
}

void EightPositionsKeyboard::InitAfterBuild()
{
    // A given black-key height is a part of the widget's height; without a height the zone stays whole.
    if (mBlackKeyZoneKnown && getHeight() > 0)
        mBlackKeyZone = static_cast<float>(mBlackKeyHeight) / static_cast<float>(getHeight());
}

void EightPositionsKeyboard::InitAsynchronouslyAtTheEnd()
{
    for (auto& [note, key] : mKeys)
        key.mUpper = key.mLower = nullptr;
    mContainer.ClearChildEntries();
    mTotalWidth = 0;
    const std::string name = getName().toStdString();
    // From the file's header, through the image manager's size cache: nothing is decoded here.
    const auto sizeOf = [](const std::string& inPath, int& outWidth, int& outHeight)
    {
        auto& images = Images();
        const std::string path = images.GetImagePath(inPath);
        outWidth = 0;
        outHeight = 0;
        if (const auto* entry = images.FindImage(path))
        {
            outWidth = entry->mWidth;
            outHeight = entry->mHeight;
        }
        else if (const auto size = VelmoraImageManager::ReadImageFileSize(path))
        {
            images.StoreImageSize(path, size->mWidth, size->mHeight);
            outWidth = size->mWidth;
            outHeight = size->mHeight;
        }
    };
    uint32_t paramId = mFirstParamId;
    for (auto& [note, key] : mKeys)
    {
        const uint32_t id = paramId++;
        const std::string prefix = name + "_" + std::to_string(note) + "_";
        // Each half goes to the container as soon as it exists, so that a refused parameter later
        // on leaks nothing. (A lambda may not name a structured binding for every compiler.)
        const auto keyNote = note;
        const auto adopt = [&](const std::string& inName)
        {
            auto half = std::make_unique<EightPositionsKeyboardKey>(inName, keyNote, mParamGenerator, id);
            mContainer.addChildComponent(half.get());
            return mContainer.AddSmartChild(std::move(half));
        };
        if (!IsBlackNote(static_cast<int>(note)) && !key.mPictures.mLower[0].empty())
            key.mLower = adopt(prefix + "Lower");
        key.mUpper = adopt(prefix + "Upper");
        // Positions run from 1 without gaps: the first missing upper picture ends them.
        for (size_t k = 0; k < 8 && !key.mPictures.mUpper[k].empty(); ++k)
        {
            key.mUpper->mPositionPaths.push_back(key.mPictures.mUpper[k]);
            sizeOf(key.mPictures.mUpper[k], key.mWidth[k], key.mUpperHeight[k]);
            mTotalWidth = std::max(mTotalWidth, key.mPictures.mX[k] + key.mWidth[k]);
            if (key.mLower != nullptr && !key.mPictures.mLower[k].empty())
            {
                key.mLower->mPositionPaths.push_back(key.mPictures.mLower[k]);
                sizeOf(key.mPictures.mLower[k], key.mWidth[k], key.mLowerHeight[k]);
            }
        }
    }
    addAndMakeVisible(mContainer, 0);
    int index = 0;
    const int count = static_cast<int>(mKeys.size());
    for (auto& [note, key] : mKeys)
    {
        const int z = mTransparency && index < count / 2 ? -1 : 0;
        for (EightPositionsKeyboardKey* half : {key.mUpper, key.mLower})
        {
            if (half == nullptr)
                continue;
            half->AddListener(this);
            half->setVisible(true);
            mContainer.addChildComponent(half, z);
        }
        SetKeyBounds(note);
        ++index;
    }
    mContainer.setBounds(0, 0, mTotalWidth, static_cast<int>(static_cast<float>(getHeight()) / GetScale()));
    LayoutKeys();
    StackKeys();
}

void EightPositionsKeyboard::StackKeys()
{
    const auto n = static_cast<int>(mKeys.size());
    if (n == 0)
        return;
    const int f = static_cast<int>(mKeys.begin()->first);
    const auto front = [&](int inNote, bool inLower)
    {
        if (inNote < 0)
            return;
        if (EightPositionsKeyboardKey* half =
                inLower ? GetLower(static_cast<unsigned>(inNote)) : GetUpper(static_cast<unsigned>(inNote)))
            half->toFront(false);
    };
    StackKeyParts(f, n, front);
}

void EightPositionsKeyboard::SetKeyBounds(unsigned inNote)
{
    const auto found = mKeys.find(inNote);
    if (found == mKeys.end() || found->second.mUpper == nullptr)
        return;
    Entry& key = found->second;
    for (EightPositionsKeyboardKey* half : {key.mUpper, key.mLower})
        if (half != nullptr)
        {
            const int p = half->ComputePosition();
            if (p != half->mPosition || !half->mImage.isValid())
            {
                half->mPosition = p;
                half->UpdateImage();
            }
        }
    // Both halves take their geometry from the upper half's position.
    const auto p = static_cast<size_t>(std::clamp(key.mUpper->mPosition, 0, 7));
    key.mUpper->setBounds(key.mPictures.mX[p], 0, key.mWidth[p], key.mUpperHeight[p]);
    if (key.mLower != nullptr)
        key.mLower->setBounds(key.mPictures.mX[p], 0, key.mWidth[p], key.mLowerHeight[p]);
}

void EightPositionsKeyboard::LayoutKeys()
{
    if (mTotalWidth < 1)
        return;
    for (auto& [note, key] : mKeys)
    {
        SetKeyBounds(note);
        for (EightPositionsKeyboardKey* half : {key.mUpper, key.mLower})
            if (half != nullptr)
                half->UpdateImage();
    }
    mFitScale = static_cast<float>(getWidth()) / static_cast<float>(mTotalWidth);
    mContainer.setTransform(juce::AffineTransform::scale(mFitScale * mScaleKeysPosX));
    mContainer.repaint();
    repaint();
}

void EightPositionsKeyboard::SetNeighbour(unsigned inNote, bool inWhite, bool inOn)
{
    const auto found = mKeys.find(inNote);
    if (found == mKeys.end())
        return;
    for (EightPositionsKeyboardKey* half : {found->second.mUpper, found->second.mLower})
        if (half != nullptr)
            (inWhite ? half->mLeftWhiteDown : half->mLeftBlackDown) = inOn;
    SetKeyBounds(inNote);
}

void EightPositionsKeyboard::onSmartComponentToggled(DeclarativeUI::SmartComponent* inSender)
{
    auto* key = dynamic_cast<EightPositionsKeyboardKey*>(inSender);
    if (key == nullptr)
        return;
    const unsigned n = key->GetNote();
    SetKeyBounds(n);
    const bool on = key->IsToggled();
    if (IsBlackNote(static_cast<int>(n)))
        SetNeighbour(n + 1, false, on);
    else
    {
        const auto w = static_cast<unsigned>(NextWhiteNote(static_cast<int>(n)));
        if (mKeys.count(n + 1) != 0 && mKeys.count(w) != 0)
            SetNeighbour(w, true, on);
    }
}

void EightPositionsKeyboard::WriteNote(unsigned inNote, float inValue)
{
    EightPositionsKeyboardKey* key = GetUpper(inNote);
    if (key == nullptr)
        return;
    LogEightPositionsKeyClicked(key->GetParamName(), inValue);
    DeclarativeUI::IParameterController& controller = key->GetParamController();
    controller.BeginEdit();
    key->SetValue(inValue, true);
    controller.EndEdit();
}

unsigned EightPositionsKeyboard::GetVelocity(int inIsBlackKey, bool inPlainRatio, const int& inPosition,
                                             const int& inExtent)
{
    if (inExtent <= 0)
        return 1;
    float r = static_cast<float>(inPosition) / static_cast<float>(inExtent);
    if (inIsBlackKey != 0 && !inPlainRatio)
        r = static_cast<float>(inPosition) / (static_cast<float>(inExtent) * mBlackKeyZone);
    return VelocityFromRatio(r);
}

float EightPositionsKeyboard::VelocityRatio(const EightPositionsKeyboardKey& inKey, float inY)
{
    const bool black = IsBlackNote(static_cast<int>(inKey.GetNote()));
    const float zone = black ? mBlackKeyZone : 1.0f;
    return inKey.getHeight() > 0 ? inY / (static_cast<float>(inKey.getHeight()) * zone) : 0.0f;
}

void EightPositionsKeyboard::onSmartComponentClicked(DeclarativeUI::SmartComponent* inSender,
                                                     const juce::MouseEvent& inEvent)
{
    auto* key = dynamic_cast<EightPositionsKeyboardKey*>(inSender);
    if (key == nullptr)
        return;
    const unsigned note = key->GetNote();
    if (IsBlackNote(static_cast<int>(note)) && !mBlackKeyZoneKnown)
    {
        // The zone ends at the first transparent row after an opaque one, from row 10 down.
        mBlackKeyZone = 1.0f;
        const juce::Image& image = key->mImage;
        if (image.isValid())
        {
            bool opaqueSeen = false;
            for (int row = 10; row < image.getHeight(); ++row)
            {
                bool opaque = false;
                for (int x = 0; x < image.getWidth() && !opaque; ++x)
                    opaque = image.getPixelAt(x, row).getAlpha() >= 1;
                if (opaque)
                    opaqueSeen = true;
                else if (opaqueSeen)
                {
                    mBlackKeyZone = static_cast<float>(row) / static_cast<float>(image.getHeight());
                    break;
                }
            }
        }
        mBlackKeyZoneKnown = true;
    }
    mInput.NoteOnMouse(note, VelocityFromRatio(VelocityRatio(*key, static_cast<float>(inEvent.y))), note);
    if (auto* held = mInput.Find(note))
    {
        held->mX = key->getX() + inEvent.x;
        held->mY = key->getY() + inEvent.y;
    }
}

void EightPositionsKeyboard::onSmartComponentMouseUp(DeclarativeUI::SmartComponent* inSender,
                                                     const juce::MouseEvent& /*inEvent*/)
{
    auto* key = dynamic_cast<EightPositionsKeyboardKey*>(inSender);
    if (key == nullptr)
        return;
    mInput.NoteOffMouse(key->GetNote(), true);
    mInput.Forget(key->GetNote());
}

void EightPositionsKeyboard::onSmartComponentMouseDrag(DeclarativeUI::SmartComponent* inSender,
                                                       const juce::MouseEvent& inEvent)
{
    auto* key = dynamic_cast<EightPositionsKeyboardKey*>(inSender);
    if (key == nullptr)
        return;
    const unsigned parent = key->GetNote();
    const juce::Point<int> at = key->getPosition() + juce::Point<int>(inEvent.x, inEvent.y);
    const float s = mFitScale * mScaleKeysPosX;
    auto* target = dynamic_cast<EightPositionsKeyboardKey*>(getComponentAt(juce::Point<int>(
        static_cast<int>(static_cast<float>(at.x) * s), static_cast<int>(static_cast<float>(at.y) * s))));
    KeyboardNoteInput::HeldNote* held = mInput.Find(parent);
    if (target == nullptr || held == nullptr)
        return;
    const int yInTarget = at.y - target->getY();
    if (!KeyboardNoteInput::AcceptsSplitMove(*held, target->GetNote(), at.x, yInTarget, 0))
        return;
    held->mX = at.x;
    held->mY = at.y;
    mInput.MoveTo(parent, target->GetNote(), VelocityFromRatio(VelocityRatio(*target, static_cast<float>(yInTarget))),
                  true);
}

} // namespace Velmora::JuceVelmoraLib
