#include "jucevelmoralib/src/presets/PresetBrowser/BankPictures.h"

#include "jucevelmoralib/src/declarative/Skin/PictureFiles.h"

#include <algorithm>
#include <optional>

namespace Velmora::JuceVelmoraLib {

juce::Image CropToCentredSquare(const juce::Image& inPicture)
{
    const int side = std::min(inPicture.getWidth(), inPicture.getHeight());
    if (!inPicture.isValid() || side < 1)
        return {};
    return inPicture.getClippedImage(
        {(inPicture.getWidth() - side) / 2, (inPicture.getHeight() - side) / 2, side, side});
}

juce::Image ReadBankPictureFile(const juce::File& inFile)
{
    if (!inFile.existsAsFile())
        return {};
    juce::FileInputStream stream(inFile);
    return stream.openedOk() ? DecodePicture(stream, inFile.getFullPathName().toStdString()) : juce::Image();
}

} // namespace Velmora::JuceVelmoraLib
