#pragma once

// The drawn soft keyboard: two template buttons (a white and a black key, its children) cloned into
// one button per key, placed like a piano and bound to one parameter per note. A press writes the
// velocity / 127, a release 0; a parameter above 0 shows its key down. Message thread only.

#include "jucevelmoralib/src/declarative/IViewControlled.h"
#include "jucevelmoralib/src/declarative/SmartComponent.h"
#include "jucevelmoralib/src/widgets/keyboards/IKeyboard.h"
#include "jucevelmoralib/src/widgets/keyboards/SoftKeyboardLayout.h"

#include <rapidxml/rapidxml.hpp>

#include <memory>
#include <string>
#include <vector>

namespace Velmora::JuceVelmoraLib
{

class IButton;

class SoftKeyboard : public DeclarativeUI::SmartComponent,
                     public DeclarativeUI::ISmartComponentListener,
                     public DeclarativeUI::IViewControlled,
                     public IKeyboard
{
public:
    // "soft-keyboard".
    static std::unique_ptr<SoftKeyboard> Create(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                                DeclarativeUI::SShared& ioShared);
    SoftKeyboard(const std::string& inName, DeclarativeUI::IParameterControllerGenerator* inGenerator,
                 const std::vector<uint32_t>& inParamIds, int inNbKeys);
    ~SoftKeyboard() override;

    void SetWidgetAttributes(const XmlNode* inNode, const XmlNode* inStyle, DeclarativeUI::SShared& ioShared) override;
    // Builds the keys from the two template children.
    void InitAfterBuild() override;
    void LayoutChildren() override;
    void onSmartComponentMouseDown(DeclarativeUI::SmartComponent* inSender, const juce::MouseEvent& inEvent) override;
    void onSmartComponentMouseUp(DeclarativeUI::SmartComponent* inSender, const juce::MouseEvent& inEvent) override;
    void onSmartComponentMouseDrag(DeclarativeUI::SmartComponent* inSender, const juce::MouseEvent& inEvent) override;
    void OnParamChanged(uint32_t inParamId) override;
    unsigned GetVelocity(int inIsBlackKey, bool inPlainRatio, const int& inPosition, const int& inExtent) override;

    void SetStartNoteOffset(int inOffset);
    IButton* GetKey(int inIndex) const;
    size_t GetKeyCount() const noexcept { return mKeys.size(); }
    juce::Component* GetKeysContainer() const noexcept { return mContainer.get(); }

protected:
    int WhiteKeyCount() const;

private:
    int KeyIndexOf(const DeclarativeUI::SmartComponent* inKey) const;
    int TargetAt(juce::Point<int> inAt) const;

    IButton* mWhiteTemplate = nullptr;
    IButton* mBlackTemplate = nullptr;
    std::unique_ptr<DeclarativeUI::SmartComponent> mContainer;
    std::vector<IButton*> mKeys;
    int mFirstMidiNote = 0;
    int mStartNoteOffset = 0;
    int mNbKeys;
    bool mStretch = true;
    SoftKeyGestures mGestures;
};

// The older form: four pictures instead of template children; it builds the two templates itself.
class SoftKeyboardWithImages : public SoftKeyboard
{
public:
    using SoftKeyboard::SoftKeyboard;
    void SetWidgetAttributes(const XmlNode* inNode, const XmlNode* inStyle, DeclarativeUI::SShared& ioShared) override;
    void InitAfterBuild() override;

private:
    void CreateKeyTemplate(const std::string& inSuffix, std::string_view inReleased, std::string_view inPressed,
                           int inWidth, int inHeight);
    int mWhiteMargin = 0;
};

} // namespace Velmora::JuceVelmoraLib
