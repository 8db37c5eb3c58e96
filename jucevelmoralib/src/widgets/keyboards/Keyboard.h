#pragma once

// The image keyboard: one pre-rendered picture per key and state (optionally split into top and
// bottom parts) read from a folder; every key is a `KeyboardKey` bound to a parameter of its own.
// A press writes velocity / 127, a release 0, a drag plays a glissando; a key shows pressed
// whenever its parameter is above 0. Message thread only.

#include "jucevelmoralib/src/declarative/SmartComponent.h"
#include "jucevelmoralib/src/widgets/keyboards/IKeyboard.h"
#include "jucevelmoralib/src/widgets/keyboards/KeyboardNoteInput.h"
#include "jucevelmoralib/src/widgets/keyboards/KeyboardPictures.h"

#include <rapidxml/rapidxml.hpp>

#include <map>
#include <memory>
#include <string>

namespace Velmora::DeclarativeUI {
class IParameterControllerGenerator;
class SShared;
} // namespace Velmora::DeclarativeUI

namespace Velmora::JuceVelmoraLib {

class KeyboardKey;

class Keyboard : public DeclarativeUI::SmartComponent, public DeclarativeUI::ISmartComponentListener, public IKeyboard
{
public:
    struct Settings
    {
        int mFirstParamId = -1;
        int mMidiFirst = 0;
        bool mTransparency = false;
        float mScaleKeysPosX = 1.0f;
        int mDragMargin = 10;
        bool mAdjustSpacing = false;
        int mMinimalSpacing = 0;
    };

    // "keyboard". Throws on missing attributes, a picture folder that is not there, malformed
    // picture names and key counts that do not match.
    static std::unique_ptr<Keyboard> Create(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                            DeclarativeUI::SShared& ioShared);
    Keyboard(const std::string& inName, DeclarativeUI::IParameterControllerGenerator* inGenerator,
             const Settings& inSettings, KeyPictureTable inPictures);
    ~Keyboard() override;

    void InitAsynchronouslyAtTheEnd() override;
    void LayoutChildren() override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* inSender, const juce::MouseEvent& inEvent) override;
    void onSmartComponentMouseUp(DeclarativeUI::SmartComponent* inSender, const juce::MouseEvent& inEvent) override;
    void onSmartComponentMouseDrag(DeclarativeUI::SmartComponent* inSender, const juce::MouseEvent& inEvent) override;
    void onSmartComponentToggled(DeclarativeUI::SmartComponent* inSender) override;
    unsigned GetVelocity(int inIsBlackKey, bool inPlainRatio, const int& inPosition, const int& inExtent) override;

    void SetKeyBounds(unsigned inNote, bool inPressed);
    // Moves the note's picture positions by the origin (the first key's leftmost picture).
    void OffsetKeyPositions(unsigned inNote);
    KeyboardKey* GetKey(unsigned inNote) const;
    int GetOriginX() const noexcept { return mOriginX; }
    size_t GetKeyCount() const noexcept { return mKeys.size(); }
    const Settings& GetSettings() const noexcept { return mSettings; }

private:
    struct KeyDesc
    {
        KeyPictures mPictures;
        KeyboardKey* mKey = nullptr;
        KeyboardKey* mBottomKey = nullptr;
        // The key's geometry while on and while off; every key stands at the top of the keyboard.
        int mPressedX = 0;
        int mPressedWidth = 0;
        int mPressedHeight = 0;
        int mReleasedX = 0;
        int mReleasedWidth = 0;
        int mReleasedHeight = 0;
    };
    void WriteNote(unsigned inNote, float inValue);
    // Widens or narrows each white key so that every gap between white keys is the same.
    void EqualiseWhiteGaps();
    void StackSplitKeys();

    DeclarativeUI::IParameterControllerGenerator* mParamGenerator;
    Settings mSettings;
    bool mSplitKeys;
    int mOriginX = 0;
    std::map<unsigned, KeyDesc> mKeys;
    KeyboardNoteInput mInput;
};

} // namespace Velmora::JuceVelmoraLib
