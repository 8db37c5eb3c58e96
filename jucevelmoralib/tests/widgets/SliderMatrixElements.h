#pragma once

// The one GUI element the slider matrix builds every (view, type) pair from: parameters that carry
// every title a feature looks for, a magnet zone, image strips for the image views and a centre
// image for the image knob. Shared by the matrix test and the benchmark.

#include "jucevelmoralib/tests/declarative/ParameterTestSupport.h"

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>

namespace Velmora::Testing {

class SliderMatrixElements
{
public:
    // Writes the images under inRoot and gives the generator the parameters.
    SliderMatrixElements(const std::filesystem::path& inRoot, FakeParameterGenerator& ioGenerator)
    {
        WritePng(inRoot / "knob" / "centre.png", juce::Colour(0xFF20A040u), 30, 20);
        for (int frame = 1; frame <= 4; ++frame)
            WritePng(inRoot / ("strip_4" + std::to_string(frame) + ".png"),
                     juce::Colour(0xFF102030u + static_cast<uint32_t>(frame)), 8, 8);
        for (int frame = 1; frame <= 13; ++frame)
            WritePng(inRoot / ("digits" + std::to_string(frame) + ".png"),
                     juce::Colour(0xFF000000u + static_cast<uint32_t>(frame)), 4, 8);
        mStrip = (inRoot / "strip_4.png").string();
        mDigits = (inRoot / "digits.png").string();

        ioGenerator.mParams[1] = {"Main", {}, 0.4f, 0.5f, 0, 0, "40 %"};
        const std::pair<uint32_t, const char*> titled[] = {
            {2, "secondary"},       {3, "feedback"},         {4, "assigned"},           {5, "mod-amount"},
            {6, "mod-activated"},   {7, "Switch"},           {8, "highlighted-region"}, {9, "highlight-on"},
            {10, "highlight-edit"}, {11, "constrain-upper"}, {12, "constrain-lower"},   {13, "mouse-down-param"},
            {14, "rand-amount"},    {15, "deviation"},       {16, "rand-lock"},         {17, "sum-base"},
            {18, "sum-offset"},     {19, "sum-result"},      {20, "highlight-hover"}};
        for (const auto& [id, title] : titled)
        {
            ioGenerator.mParams[id] = {title, {}, 0.6f, 0.5f};
            mChildren += "<multiple_params param=\"" + std::to_string(id) + "\" title=\"" + title + "\"/>";
        }
        // Feedback: a 16-byte block of floats; the region: two floats.
        ioGenerator.mParams[3].mDataSize = 16;
        ioGenerator.mParams[3].mData.assign(16, 0);
        ioGenerator.mParams[8].mDataSize = 8;
        ioGenerator.mParams[8].mData.assign(8, 0);
        mChildren += R"(<magnet-values norm-values="0.25,0.75" tooltip="{mval:1}"/>)";
    }

    std::string Element(const std::string& inView, const std::string& inType) const
    {
        return "<slider param=\"1\" view=\"" + inView + "\" type=\"" + inType +
               "\" fader-size=\"10\" use-wheel=\"true\" center-image=\"knob/centre.png\" image=\"" +
               (inView == "imagetextslider" ? mDigits : mStrip) + "\" steps=\"5\">" + mChildren + "</slider>";
    }

private:
    static void WritePng(const std::filesystem::path& inPath, juce::Colour inColour, int inWidth, int inHeight)
    {
        juce::Image image(juce::Image::ARGB, inWidth, inHeight, false);
        image.clear(image.getBounds(), inColour);
        juce::MemoryOutputStream stream;
        juce::PNGImageFormat().writeImageToStream(image, stream);
        std::filesystem::create_directories(inPath.parent_path());
        std::ofstream(inPath, std::ios::binary)
            .write(static_cast<const char*>(stream.getData()), static_cast<std::streamsize>(stream.getDataSize()));
    }

    std::string mStrip;
    std::string mDigits;
    std::string mChildren;
};

} // namespace Velmora::Testing
