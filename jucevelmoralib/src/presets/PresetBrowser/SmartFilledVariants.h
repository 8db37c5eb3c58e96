#pragma once

// The filter tiles with pictures: items whose names are image files, items carrying an image from
// their controller, and the types tile whose every type owns a list of its subtypes. Message thread only.

#include "jucevelmoralib/src/presets/PresetBrowser/SmartFilledComponent.h"

#include <memory>
#include <string>

namespace Velmora::JuceVelmoraLib {

// Each item's name is an image file shown as its background, the item as wide as the image's aspect asks.
class SmartFilledIcon : public SmartFilledComponent
{
public:
    // The creator of "smartfilledicon".
    static std::unique_ptr<SmartFilledIcon> Create(const XmlNode& inNode, const std::string& inName,
                                                   DeclarativeUI::SShared& ioShared);
    using SmartFilledComponent::SmartFilledComponent;

    void DecorateItem(EditableButton& ioItem, const std::string& inName, bool inSelected, bool inKnown) override;
    void LayoutItem(size_t inIndex) override;
};

// Each item carries an image child, from the controller's image of its name, with the text below it.
class SmartFilledWithImage : public SmartFilledComponent
{
public:
    // The creator of "smartfilledwithimage".
    static std::unique_ptr<SmartFilledWithImage> Create(const XmlNode& inNode, const std::string& inName,
                                                        DeclarativeUI::SShared& ioShared);
    SmartFilledWithImage(const std::string& inName, const SFilledComponentData& inData, int inHorizontalPadding,
                         int inTopPadding, int inCorner);

    void DecorateItem(EditableButton& ioItem, const std::string& inName, bool inSelected, bool inKnown) override;
    void LayoutItem(size_t inIndex) override;
    std::string ImageChildName(const std::string& inItemName) const;

private:
    juce::Rectangle<int> ImageBounds(const EditableButton& inItem) const;

    int mHorizontalPadding;
    int mTopPadding;
    int mCorner;
};

// The instrument types: each type item owns a panel with the list of its subtypes, bound to the
// browser's subtypes controller.
class SmartFilledTypes : public SmartFilledComponent
{
public:
    // The creator of "smartfilledtypes".
    static std::unique_ptr<SmartFilledTypes> Create(const XmlNode& inNode, const std::string& inName,
                                                    DeclarativeUI::SShared& ioShared);
    SmartFilledTypes(const std::string& inName, const SFilledComponentData& inData);

    bool keyPressed(const juce::KeyPress& inKey) override;
    void OnItemFocusGained(DeclarativeUI::SmartComponent* inComponent) override;
    void HighlightItem(int inIndex) override;
    void DecorateItem(EditableButton& ioItem, const std::string& inName, bool inSelected, bool inKnown) override;
    void LayoutItem(size_t inIndex) override;

    // The subtypes list of a type item; null before its first decoration.
    SmartFilledComponent* FindSubtypesList(const std::string& inType);
    const SFilledComponentData& GetSubtypesData() const noexcept { return mSubtypesData; }
    int GetFocusedType() const noexcept { return mFocusedType; }

private:
    DeclarativeUI::SmartComponent* FindTitle(size_t inIndex) const;
    int IndexOfItem(const EditableButton& inItem) const;
    void SetTitleHighlight(int inIndex, bool inOn);

    // A subtypes panel's width before the zoom.
    int mSubtypesPanelWidth = 750;
    SFilledComponentData mSubtypesData;
    int mFocusedType = 0;
};

} // namespace Velmora::JuceVelmoraLib
