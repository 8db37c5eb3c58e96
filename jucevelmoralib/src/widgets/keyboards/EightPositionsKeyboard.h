#pragma once

// The keyboard of key folders: each key has up to eight pictures, chosen by its own state and by
// whether the white and black keys below it are down, in an upper half and (white keys) a lower
// half sharing the key's parameter. The keys sit in a container scaled to the widget's width; the
// transparent parts of a picture let clicks through. Message thread only.

#include "jucevelmoralib/src/declarative/SmartComponent.h"
#include "jucevelmoralib/src/widgets/keyboards/IKeyboard.h"
#include "jucevelmoralib/src/widgets/keyboards/KeyboardKey.h"
#include "jucevelmoralib/src/widgets/keyboards/KeyboardNoteInput.h"
#include "jucevelmoralib/src/widgets/keyboards/KeyboardPictures.h"

#include <rapidxml/rapidxml.hpp>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Velmora::JuceVelmoraLib {

class EightPositionsKeyboardKey : public KeyboardKey
{
public:
    EightPositionsKeyboardKey(const std::string& inName, unsigned inNote,
                              DeclarativeUI::IParameterControllerGenerator* inGenerator, uint32_t inParamId);

    // Position index from the key's state and its neighbours' (0..7).
    int ComputePosition() const noexcept { return EightPositionIndex(mLeftWhiteDown, mLeftBlackDown, IsToggled()); }
    void UpdateImage();
    // Empty (logged) when the key has no picture for that position.
    std::string GetKeyPositionImagePath(int inPosition) const;
    void PaintBackground(juce::Graphics& ioGraphics) override;
    bool hitTest(int inX, int inY) override;

    std::vector<std::string> mPositionPaths;
    int mPosition = -1;
    bool mLeftWhiteDown = false;
    bool mLeftBlackDown = false;
    juce::Image mImage;
};

class EightPositionsKeyboard : public DeclarativeUI::SmartComponent,
                               public DeclarativeUI::ISmartComponentListener,
                               public IKeyboard
{
public:
    // "eight-positions-keyboard".
    static std::unique_ptr<EightPositionsKeyboard> Create(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                                          DeclarativeUI::SShared& ioShared);
    EightPositionsKeyboard(const std::string& inName, DeclarativeUI::IParameterControllerGenerator* inGenerator,
                           uint32_t inFirstParamId, float inScaleKeysPosX, bool inTransparency, int inBlackKeyHeight,
                           std::map<unsigned, EightPositionPictures> inKeys);
    ~EightPositionsKeyboard() override;

    // "black-key-height" against the widget's height.
    void InitAfterBuild() override;
    void InitAsynchronouslyAtTheEnd() override;
    void LayoutChildren() override { LayoutKeys(); }
    // A display change refits the keys; the halves need no word of it.
    void UpdateForDisplayScale() override { LayoutKeys(); }
    // Places both halves of every key, their pictures updated, and fits the keys to the width.
    void LayoutKeys();
    float GetBlackKeyZone() const noexcept { return mBlackKeyZone; }
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* inSender, const juce::MouseEvent& inEvent) override;
    void onSmartComponentMouseUp(DeclarativeUI::SmartComponent* inSender, const juce::MouseEvent& inEvent) override;
    void onSmartComponentMouseDrag(DeclarativeUI::SmartComponent* inSender, const juce::MouseEvent& inEvent) override;
    void onSmartComponentToggled(DeclarativeUI::SmartComponent* inSender) override;
    unsigned GetVelocity(int inIsBlackKey, bool inPlainRatio, const int& inPosition, const int& inExtent) override;

    EightPositionsKeyboardKey* GetUpper(unsigned inNote) const;
    EightPositionsKeyboardKey* GetLower(unsigned inNote) const;
    juce::Component& GetContainer() noexcept { return mContainer; }
    void SetKeyBounds(unsigned inNote);

private:
    struct Entry
    {
        EightPositionPictures mPictures;
        EightPositionsKeyboardKey* mUpper = nullptr;
        EightPositionsKeyboardKey* mLower = nullptr;
        std::array<int, 8> mWidth{};
        std::array<int, 8> mUpperHeight{};
        std::array<int, 8> mLowerHeight{};
    };
    void SetNeighbour(unsigned inNote, bool inWhite, bool inOn);
    void WriteNote(unsigned inNote, float inValue);
    float VelocityRatio(const EightPositionsKeyboardKey& inKey, float inY);
    void StackKeys();

    DeclarativeUI::IParameterControllerGenerator* mParamGenerator;
    uint32_t mFirstParamId;
    float mScaleKeysPosX;
    bool mTransparency;
    float mBlackKeyZone;
    bool mBlackKeyZoneKnown;
    int mBlackKeyHeight;
    float mFitScale = 1.0f;
    int mTotalWidth = 0;
    std::map<unsigned, Entry> mKeys;
    DeclarativeUI::SmartComponent mContainer;
    KeyboardNoteInput mInput;
};

} // namespace Velmora::JuceVelmoraLib
