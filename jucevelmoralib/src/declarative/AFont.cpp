#include "jucevelmoralib/src/declarative/AFont.h"

#include "jucevelmoralib/src/text/JuceText.h"

#include "basictools/CException.h"
#include "basictools/CLog.h"
#include "basictools/CSingleton.h"
#include "basictools/Resources.h"
#include "basictools/SafeInput.h"
#include "basictools/stlutils/utils.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <exception>
#include <fstream>
#include <iterator>
#include <vector>

namespace Velmora::JuceVelmoraLib {

namespace {

constexpr std::string_view kCategory = "gui";

// Whether the toolkit can make a typeface of the data. On Linux it hands the bytes to FreeType and,
// without checking the result, selects a character map of the face: data that is no font, or a
// font without any character map, would crash the host there.
bool IsUsableFontData(const std::vector<char>& inData)
{
    FT_Library library = nullptr;
    if (inData.empty() || FT_Init_FreeType(&library) != 0)
        return false;
    FT_Face face = nullptr;
    bool usable = false;
    if (FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(inData.data()),
                           static_cast<FT_Long>(inData.size()), 0, &face) == 0)
    {
        usable = face->num_charmaps > 0;
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    return usable;
}

} // namespace

AFont::AFont() : mAvailableFontNames(juce::Font::findAllTypefaceNames())
{
    mAvailableFontNames.add(juce::Font::getDefaultSansSerifFontName());
    mAvailableFontNames.add(juce::Font::getDefaultSerifFontName());
    mAvailableFontNames.add(juce::Font::getDefaultMonospacedFontName());
}

AFont::~AFont() = default;

juce::Font AFont::GetFont(const std::string& inName)
{
    if (const auto found = mFonts.find(inName); found != mFonts.end())
        return found->second;

    juce::Font font;
    // A broken name names no installed family (its replaced form might).
    if (IsValidUtf8(inName) && mAvailableFontNames.contains(ToJuceText(inName)))
        font.setTypefaceName(ToJuceText(inName));
    else
    {
        VLOG(kCategory, CLog::kInfo, "Font ", inName, " not available on the system");
        const juce::Typeface::Ptr typeface = LoadFont(inName);
        if (typeface == nullptr)
        {
            VLOG(kCategory, CLog::kError, "Font ", inName, " could not be loaded.");
            return {};
        }
        font = juce::Font(typeface);
    }
    mFontNamesByTypeface.try_emplace(font.getTypefaceName().toStdString(), inName);
    return mFonts.insert_or_assign(inName, font).first->second;
}

juce::Typeface::Ptr AFont::LoadFont(const std::string& inName)
{
    // The lines these errors name: skins' authors know them, so they stay put when this file changes.
    constexpr int kNotFoundLine = 122;
    constexpr int kOpenLine = 128;
    std::string path;
    if (!IsSinglePathComponent(inName) || !Resources::GetInstance().FindFile("fonts/" + inName, path, true))
        throw CException("Font " + inName + " not existing on folder fonts/", "LoadFont", kNotFoundLine);
    CheckCase(path);

    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw CException("Failed to open file " + path, "LoadFont", kOpenLine);
    const std::vector<char> data{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    if (!IsUsableFontData(data))
        return nullptr;
    return juce::Typeface::createSystemTypefaceFor(data.data(), data.size());
}

std::string AFont::GetRegisteredName(const std::string& inTypefaceName) const
{
    const auto found = mFontNamesByTypeface.find(inTypefaceName);
    return found != mFontNamesByTypeface.end() ? found->second : inTypefaceName;
}

juce::Font FontOrDefault(const std::string& inName, std::string_view inUser)
{
    try
    {
        return CSingleton<AFont>::GetInstance().GetFont(inName);
    }
    catch (const std::exception& inError)
    {
        VLOG("gui", CLog::kError, inUser, ": ", inName, ": ", inError.what());
        return {};
    }
}

} // namespace Velmora::JuceVelmoraLib
