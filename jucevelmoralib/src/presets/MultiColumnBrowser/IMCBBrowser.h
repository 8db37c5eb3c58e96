#pragma once

// What a browser column asks of the browser that owns it: the node behind a row, the row's clicks and
// keys, and the icon texts of leaves and folders. Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstddef>
#include <string>

namespace Velmora::JuceVelmoraLib {

struct MCBItemInfo
{
    bool mIsFactory = true;
    bool mIsLeaf = true;
    bool mIsDeletable = true;
    std::string mName;
};

class IMCBBrowser
{
public:
    virtual ~IMCBBrowser() = default;

    // A position without a node answers a factory, deletable leaf without a name.
    virtual MCBItemInfo GetItemInfo(size_t inColumn, size_t inIndex) const = 0;
    virtual void OnItemClicked(size_t inColumn, size_t inIndex) = 0;
    virtual void OnItemDoubleClicked() = 0;
    // The row's delete icon was clicked.
    virtual void OnItemDeleteClicked(size_t inColumn, size_t inIndex) = 0;
    virtual bool OnListKeyPressed(const juce::KeyPress& inKey) = 0;
    virtual void OnListMouseEnter(const juce::MouseEvent& inEvent) = 0;
    virtual void SetKeyboardNavigation(bool inOn) = 0;

    std::string mLeafIconText;
    std::string mLeafIconTextActive;
    std::string mNodeIconText;
    std::string mNodeIconTextActive;
};

} // namespace Velmora::JuceVelmoraLib
