#pragma once

#include <rapidxml/rapidxml.hpp>

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace juce {
class Component;
}

namespace Velmora::DeclarativeUI {

class BasicShared;
class SmartComponent;

// Where a window-like component goes relative to another component of the editor, its reference:
// beside it, centred on it, inside it against an edge, or at explicit coordinates. The owner reads
// its XML through InitFromXML, fills the reference table once the tree exists, then asks
// InitRefPosition (checked, as fractions of the parent) or ComputeAlignedPosition (in the parent's
// coordinates). x and y change meaning along the way. Message thread only.
class ReferencePosition
{
public:
    // Alignment: vertical code in bits 0-2, horizontal in bits 3-5; 0 centres that axis.
    static constexpr int32_t kNoAlignment = 128;

    virtual ~ReferencePosition() = default;

    void InitFromXML(const rapidxml::xml_node<>* inNode, const rapidxml::xml_node<>* inStyle,
                     const std::string& inComponentName, const BasicShared& inShared);
    // Chooses the position, checks that the component fits its parent (throws otherwise, x and y
    // then in the parent's coordinates), and leaves x and y as fractions of the parent's size. A
    // missing reference changes nothing.
    void InitRefPosition(const SmartComponent& inComponent);
    void ComputeAlignedPosition(const SmartComponent& inComponent);

    // The code of one two-character spec ("TO", "LI", ...).
    static int32_t ParseAlignmentPair(char inLetter, char inSecond);
    // The whole alignment text: "0", or one or two specs, "C" centring an axis.
    static int32_t ParseAlignment(std::string_view inText);

    bool mChangePosition = true;
    std::unordered_map<std::string, juce::Component*> mReferences;
    std::string mReferenceName;
    int32_t mAlignment = kNoAlignment;
    int32_t mPaddingX = 0;
    int32_t mPaddingY = 0;
    float mX = -1.0f;
    float mY = -1.0f;
    std::vector<std::string> mReferenceNames;
    bool mExplicit = false;

private:
    const rapidxml::xml_attribute<>* GetAttributeOrOldName(std::string_view inName, std::string_view inOldName) const;
    juce::Component* FindReference() const;

    const rapidxml::xml_node<>* mNode = nullptr;
    const rapidxml::xml_node<>* mStyle = nullptr;
    std::string mComponentName;
};

// An owner of a current reference position: the windows that open against other components, and the
// comboboxes that write their own position into such a window before opening it.
class ReferencePositionHandler
{
public:
    virtual ~ReferencePositionHandler() = default;
    ReferencePosition& GetReferencePosition() noexcept { return mReferencePosition; }
    const ReferencePosition& GetReferencePosition() const noexcept { return mReferencePosition; }

protected:
    ReferencePosition mReferencePosition;
};

} // namespace Velmora::DeclarativeUI
