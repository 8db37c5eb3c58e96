#include "jucevelmoralib/src/declarative/graphics/DrawableImage.h"

#include "jucevelmoralib/src/declarative/Skin/VelmoraImageManager.h"
#include "jucevelmoralib/src/declarative/graphics/DrawableXml.h"

#include "basictools/CSingleton.h"

namespace Velmora::JuceVelmoraLib {

namespace {

juce::Image CachedImage(const std::string& inKey)
{
    auto& images = CSingleton<VelmoraImageManager>::GetInstance();
    const VelmoraImageManager::ImageEntry* entry = images.FindImage(inKey);
    if (entry == nullptr || !entry->mImage.isValid())
    {
        images.ReloadImage(inKey);
        entry = images.FindImage(inKey);
    }
    return entry != nullptr ? entry->mImage : juce::Image();
}

} // namespace

void DrawableImage::InitFromXML(const XmlNode* inNode, const XmlNode* inStyle,
                                const DeclarativeUI::BasicShared& inShared, const std::string& inPrefix,
                                bool inReadBounds)
{
    ADrawable::InitFromXML(inNode, inStyle, inShared, inPrefix, inReadBounds);
    const auto name = DrawableXml::ReadString("bg-image", {}, inNode, inStyle, inShared);
    if (!name)
        return;
    mImagePath = *name;
    if (name->empty())
    {
        mImageKey.clear();
        return;
    }
    std::string key;
    if (CSingleton<VelmoraImageManager>::GetInstance().ResolveImageFile(*name, key, false, true))
        mImageKey = std::move(key);
}

void DrawableImage::SetImagePath(const std::string& inPath)
{
    if (inPath == mImagePath)
        return;
    mImagePath = inPath;
    std::string key;
    if (inPath.empty())
        mImageKey.clear();
    else if (CSingleton<VelmoraImageManager>::GetInstance().ResolveImageFile(inPath, key, false, false))
        mImageKey = std::move(key);
    else
        mImageKey = inPath;
    RequestRepaint();
}

void DrawableImage::Paint(juce::Graphics& ioGraphics) const
{
    GetBackground().Fill(ioGraphics, CreateShapePath());
    const juce::Image image = mImageKey.empty() ? juce::Image() : CachedImage(mImageKey);
    if (image.isValid())
    {
        const juce::Rectangle<float> target = GetPixelBounds();
        const auto draw = [&] { ioGraphics.drawImage(image, target, juce::RectanglePlacement::stretchToFit, false); };
        if (GetRoundedCorners() != 0 && GetRoundedCornersSize() > 0.0f)
        {
            const juce::Graphics::ScopedSaveState saved(ioGraphics);
            ioGraphics.reduceClipRegion(GetShape().ToPath());
            draw();
        }
        else
        {
            draw();
        }
    }
    PaintStroke(ioGraphics);
    PaintText(ioGraphics);
    GetForeground().Fill(ioGraphics, CreateShapePath());
}

} // namespace Velmora::JuceVelmoraLib
