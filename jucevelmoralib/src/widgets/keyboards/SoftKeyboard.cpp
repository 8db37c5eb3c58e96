#include "jucevelmoralib/src/widgets/keyboards/SoftKeyboard.h"

#include "jucevelmoralib/src/core/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelmoralib/src/core/Utils/XMLUtils.h"
#include "jucevelmoralib/src/declarative/AttributeReader.h"
#include "jucevelmoralib/src/declarative/ParametersAttributes.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/declarative/Skin/ComponentFX.h"
#include "jucevelmoralib/src/widgets/buttons/IButton.h"

#include "jucevelmoralib/src/widgets/WidgetAttributeReader.h"

#include "basictools/CException.h"
#include "basictools/CLog.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Velmora::JuceVelmoraLib {

std::unique_ptr<SoftKeyboard> SoftKeyboard::Create(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                                   DeclarativeUI::SShared& ioShared)
{
    const XmlNode* style = UIBuilderUtils::GetStyleNode(ioShared, inNode.first_attribute("predefined-style"));
    const DeclarativeUI::SParameterAttribute params =
        DeclarativeUI::ReadParametersAttributes(inNode, inName, ioShared, "param");
    const auto& constants = ioShared.GetDoubleConstants();
    constexpr int kMax = std::numeric_limits<int>::max();
    const int nbKeys = XMLUtils::GetRequiredAttribute<int32_t>("nb-keys", &inNode, style, constants, kMax, inName);
    const int handled = JuceVelmoraLib::AttributeReader(inNode, style, ioShared).Integer("nb-keys-handled", nbKeys);
    std::vector<uint32_t> ids;
    for (int i = 0; i < handled && params.mParamId != kNoParamId; ++i)
        ids.push_back(params.mParamId + static_cast<uint32_t>(i));
    if (inNode.first_attribute("white-pressed") != nullptr)
    {
        VLOG_AT("gui", CLog::kWarning,
                "Using old XML description for <soft-keyboard/>, you might consider moving to the new description "
                "with templates.");
        return std::make_unique<SoftKeyboardWithImages>(inName, ioShared.GetParameterControllerGenerator(), ids,
                                                        nbKeys);
    }
    return std::make_unique<SoftKeyboard>(inName, ioShared.GetParameterControllerGenerator(), ids, nbKeys);
}

SoftKeyboard::SoftKeyboard(const std::string& inName, DeclarativeUI::IParameterControllerGenerator* inGenerator,
                           const std::vector<uint32_t>& inParamIds, int inNbKeys)
    : SmartComponent(inName),
      ISmartComponentListener(inName + "_Listener"),
      IViewControlled(inGenerator, inParamIds, this),
      mNbKeys(inNbKeys),
      mGestures(static_cast<int>(inParamIds.size()),
                [this](int inIndex, float inValue) { SetValueOf(GetParamIdFromIdx(inIndex), inValue, true); })
{
    RegisterSlot<void(int)>("SetStartNoteOffset", DeclarativeUI::e_void_int,
                            [this](int inOffset) { SetStartNoteOffset(inOffset); });
}

SoftKeyboard::~SoftKeyboard()
{
    for (IButton* key : mKeys)
        key->RemoveListener(this);
}

void SoftKeyboard::SetWidgetAttributes(const XmlNode* inNode, const XmlNode* inStyle, DeclarativeUI::SShared& ioShared)
{
    SmartComponent::SetWidgetAttributes(inNode, inStyle, ioShared);
    const auto& constants = ioShared.GetDoubleConstants();
    constexpr int kMax = std::numeric_limits<int>::max();
    mFirstMidiNote = XMLUtils::GetRequiredAttribute<int32_t>("first-midi-note", inNode, inStyle, constants, kMax,
                                                             getName().toStdString());
    const JuceVelmoraLib::AttributeReader read(*inNode, inStyle, ioShared);
    mStartNoteOffset = read.Integer("start-note-offset", mStartNoteOffset);
    mStretch = read.Flag("stretch", mStretch);
}

void SoftKeyboard::InitAfterBuild()
{
    SmartComponent::InitAfterBuild();
    const std::string name = getName().toStdString();
    const auto required = [&](const std::string& inSuffix)
    { return GetRequiredChildAs<IButton>(name + inSuffix, false); };
    if (mWhiteTemplate == nullptr)
        mWhiteTemplate = required(" White Key Template");
    if (mBlackTemplate == nullptr)
        mBlackTemplate = required(" Black Key Template");
    for (IButton* key : mKeys)
        key->RemoveListener(this);
    mKeys.clear();
    mContainer = std::make_unique<DeclarativeUI::SmartComponent>(name + "_KeysContainer");
    mContainer->setBounds(0, 0, getWidth(), getHeight());
    addAndMakeVisible(*mContainer);
    const auto placements = LayOutSoftKeys(mFirstMidiNote, mNbKeys, mStartNoteOffset, getWidth(),
                                           mWhiteTemplate->getWidth(), mBlackTemplate->getWidth(), mStretch);
    for (int i = 0; i < static_cast<int>(placements.size()); ++i)
    {
        const SoftKeyPlacement& place = placements[static_cast<size_t>(i)];
        IButton* model = place.mBlack ? mBlackTemplate : mWhiteTemplate;
        auto key = std::make_unique<IButton>(name + "_Key" + std::to_string(i), nullptr, std::vector<uint32_t>{});
        key->setVisible(true);
        mContainer->addChildComponent(key.get());
        // The key looks like its template: every copyable attribute and its effects.
        key->CopyAttributesFrom(*model);
        if (const auto* effects = model->GetFXStack())
            effects->CopyTo(*key);
        key->SetMonostable(true);
        key->AddListener(this);
        key->setBounds(place.mX, model->getY(), place.mWidth, model->getHeight());
        mKeys.push_back(mContainer->AddSmartChild(std::move(key)));
    }
    for (int i = 0; i < static_cast<int>(mKeys.size()); ++i)
        if (IsBlackNote(mFirstMidiNote + i + mStartNoteOffset))
            mKeys[static_cast<size_t>(i)]->toFront(false);
    mWhiteTemplate->setVisible(false);
    mBlackTemplate->setVisible(false);
}

void SoftKeyboard::LayoutChildren()
{
    SmartComponent::LayoutChildren();
    if (mContainer == nullptr || mContainer->getWidth() <= 0 || mContainer->getHeight() <= 0)
        return;
    mContainer->setTransform(
        juce::AffineTransform::scale(static_cast<float>(getWidth()) / static_cast<float>(mContainer->getWidth()),
                                     static_cast<float>(getHeight()) / static_cast<float>(mContainer->getHeight())));
}

int SoftKeyboard::WhiteKeyCount() const
{
    int whites = 0;
    for (int i = 0; i < mNbKeys; ++i)
        whites += IsBlackNote(mFirstMidiNote + i) ? 0 : 1;
    return whites;
}

IButton* SoftKeyboard::GetKey(int inIndex) const
{
    return inIndex >= 0 && inIndex < static_cast<int>(mKeys.size()) ? mKeys[static_cast<size_t>(inIndex)] : nullptr;
}

int SoftKeyboard::KeyIndexOf(const DeclarativeUI::SmartComponent* inKey) const
{
    const auto found = std::find(mKeys.begin(), mKeys.end(), inKey);
    return found == mKeys.end() ? -1 : static_cast<int>(found - mKeys.begin());
}

unsigned SoftKeyboard::GetVelocity(int, bool, const int& inPosition, const int& inExtent)
{
    return VelocityFromRatio(inExtent > 0 ? static_cast<float>(inPosition) / static_cast<float>(inExtent) : 0.0f);
}

int SoftKeyboard::TargetAt(juce::Point<int> inAt) const
{
    // The rule a component applies to its own mouse events.
    const auto accepts = [](const IButton* inKey)
    { return inKey->isEnabled() || inKey->IsReactingToMouseWhenDisabled(); };
    for (bool black : {true, false})
        for (int i = 0; i < static_cast<int>(mKeys.size()); ++i)
        {
            IButton* key = mKeys[static_cast<size_t>(i)];
            if (IsBlackNote(mFirstMidiNote + i + mStartNoteOffset) != black || !key->getBounds().contains(inAt) ||
                !accepts(key))
                continue;
            if (black && !key->hitTest(inAt.x - key->getX(), inAt.y - key->getY()))
                continue;
            return i;
        }
    return -1;
}

void SoftKeyboard::onSmartComponentMouseDown(DeclarativeUI::SmartComponent* inSender, const juce::MouseEvent& inEvent)
{
    const int k = KeyIndexOf(inSender);
    if (k < 0)
        return;
    const int y = juce::roundToInt(inEvent.mouseDownPosition.y);
    mGestures.Press(k, mStartNoteOffset, GetVelocity(0, false, y, inSender->getHeight()));
}

void SoftKeyboard::onSmartComponentMouseUp(DeclarativeUI::SmartComponent* inSender, const juce::MouseEvent&)
{
    const int k = KeyIndexOf(inSender);
    if (k >= 0)
        mGestures.Release(k);
}

void SoftKeyboard::onSmartComponentMouseDrag(DeclarativeUI::SmartComponent* inSender, const juce::MouseEvent& inEvent)
{
    const int k = KeyIndexOf(inSender);
    if (k < 0 || !mGestures.IsHeld(k))
        return;
    const juce::Point<int> at = inSender->getPosition() + inEvent.getPosition();
    const int target = TargetAt(at);
    const int extent = target >= 0 ? mKeys[static_cast<size_t>(target)]->getHeight() : 0;
    mGestures.Drag(k, target, mStartNoteOffset, GetVelocity(0, false, inEvent.y, extent));
}

void SoftKeyboard::OnParamChanged(uint32_t inParamId)
{
    const int k = GetParamIdxFromId(inParamId) - mStartNoteOffset;
    if (k < 0 || k >= static_cast<int>(mKeys.size()))
        return;
    const float value = std::clamp(GetParamController(inParamId).GetValue(), 0.0f, 1.0f);
    const bool on = value > 0.0f;
    IButton* key = mKeys[static_cast<size_t>(k)];
    if (on != key->IsToggled())
        key->SetToggled(on);
}

void SoftKeyboard::SetStartNoteOffset(int inOffset)
{
    if (inOffset == mStartNoteOffset)
        return;
    mStartNoteOffset = inOffset;
    const bool anyOn = std::any_of(mKeys.begin(), mKeys.end(), [](const IButton* inKey) { return inKey->IsToggled(); });
    if (!anyOn)
        return;
    for (int i = 0; i < static_cast<int>(GetParamSlots().size()); ++i)
        OnParamChanged(GetParamIdFromIdx(i));
}

void SoftKeyboardWithImages::SetWidgetAttributes(const XmlNode* inNode, const XmlNode* inStyle,
                                                 DeclarativeUI::SShared& ioShared)
{
    SoftKeyboard::SetWidgetAttributes(inNode, inStyle, ioShared);
    // Like the keyboard's other attributes, the pictures may come from the style.
    const JuceVelmoraLib::AttributeReader read(*inNode, inStyle, ioShared);
    for (const auto& [attribute, key] :
         {std::pair{"white-pressed", "WhitePressed"}, std::pair{"white-released", "WhiteReleased"},
          std::pair{"black-pressed", "BlackPressed"}, std::pair{"black-released", "BlackReleased"}})
    {
        read.Required(attribute);
        SetImageAttribute(key, read.Text(attribute), false);
    }
    mWhiteMargin = read.Integer("white-margin", mWhiteMargin);
}

void SoftKeyboardWithImages::CreateKeyTemplate(const std::string& inSuffix, std::string_view inReleased,
                                               std::string_view inPressed, int inWidth, int inHeight)
{
    auto model = std::make_unique<IButton>(getName().toStdString() + inSuffix, nullptr, std::vector<uint32_t>{});
    model->SetImageAttribute("bg-image", GetImageAttribute(inReleased), false);
    model->SetImageAttribute("active-bg-image", GetImageAttribute(inPressed), false);
    SetAlphaHitTested(*model, IsAlphaHitTested(*this));
    model->GetAttributesMap()
        .GetAttribute("alpha-hit-test-threshold")
        .mSetter(*model, AttributeValue(AlphaHitTestThreshold(*this)));
    model->setBounds(0, 0, inWidth, inHeight);
    model->setVisible(true);
    addChildComponent(model.get());
    AddSmartChild(std::move(model));
}

void SoftKeyboardWithImages::InitAfterBuild()
{
    const int whites = std::max(WhiteKeyCount(), 1);
    const int whiteWidth = getWidth() / whites - mWhiteMargin;
    const int height = getHeight();
    const juce::Image white = GetImage("WhiteReleased");
    const juce::Image black = GetImage("BlackReleased");
    const auto ratio = [](int inNumerator, float inScale, int inDenominator)
    {
        return inDenominator > 0
                   ? static_cast<int>(static_cast<float>(inNumerator) * inScale / static_cast<float>(inDenominator))
                   : 0;
    };
    CreateKeyTemplate(" White Key Template", "WhiteReleased", "WhitePressed", whiteWidth, height);
    CreateKeyTemplate(" Black Key Template", "BlackReleased", "BlackPressed",
                      ratio(black.getWidth(), static_cast<float>(whiteWidth), white.getWidth()),
                      ratio(black.getHeight(), static_cast<float>(height), white.getHeight()));
    SoftKeyboard::InitAfterBuild();
}

} // namespace Velmora::JuceVelmoraLib
