#pragma once

#include "jucevelmoralib/src/declarative/graphics/ADrawable.h"

#include <string>

namespace Velmora::JuceVelmoraLib {

// A composite drawable that paints an image, stretched over its rectangle, between its background
// and its border (clipped to its rounded corners when it has them). The image is named by "bg-image"
// and kept as the image manager's key; it is fetched from the manager's cache at every paint.
class DrawableImage : public ADrawable
{
public:
    using ADrawable::ADrawable;

    void Paint(juce::Graphics& ioGraphics) const override;
    // The composite's attributes, then "bg-image" (constants substituted): a name the image manager
    // finds becomes the key, one it does not find leaves the key, an empty one clears it.
    void InitFromXML(const XmlNode* inNode, const XmlNode* inStyle, const DeclarativeUI::BasicShared& inShared,
                     const std::string& inPrefix, bool inReadBounds) override;

    const std::string& GetImageKey() const noexcept { return mImageKey; }
    // The image as last named, by "bg-image" or by SetImagePath.
    const std::string& GetImagePath() const noexcept { return mImagePath; }
    // A name the image manager finds becomes the key, any other is used as a file path; empty clears.
    void SetImagePath(const std::string& inPath);

private:
    std::string mImageKey;
    std::string mImagePath;
};

} // namespace Velmora::JuceVelmoraLib
