#pragma once

#include "jucevelmoralib/src/declarative/CaseChecker.h"

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>

namespace Velmora::JuceVelmoraLib {

// The skin's font registry (one per process, CSingleton<AFont>): a font is asked for by name, either
// an installed family (or one of the toolkit's three placeholder names) or the file name of a font
// in the resource folder "fonts/". Each is built once and then shared, so a font file is read once
// per registry.
//
// Message thread only: only the creation and destruction of the singleton lock.
class AFont : public CaseChecker
{
public:
    AFont();
    ~AFont() override;

    // The font registered under the name, resolving it on the first request: an installed family
    // name (exact case) gives the default font with that typeface; any other name is loaded from
    // "fonts/" + name (LoadFont's exceptions pass through). Font data that gives no typeface logs an
    // error and answers the default font, registering nothing.
    juce::Font GetFont(const std::string& inName);

    // The typeface of the file "fonts/" + name in the resource folders (null when its data is no
    // usable font). Throws "Font <name> not existing on folder fonts/" when no folder has it (a name
    // that is not a single file name never leaves that folder), and "Failed to open file <path>".
    juce::Typeface::Ptr LoadFont(const std::string& inName);

    // The installed families, then "<Sans-Serif>", "<Serif>" and "<Monospaced>"; read once.
    const juce::StringArray& GetSystemTypefaceNames() const noexcept { return mAvailableFontNames; }

    // The name under which a font of that typeface was first registered, else the typeface name.
    std::string GetRegisteredName(const std::string& inTypefaceName) const;

private:
    std::map<std::string, juce::Font, std::less<>> mFonts;
    juce::StringArray mAvailableFontNames;
    std::unordered_map<std::string, std::string> mFontNamesByTypeface;
};

// The product's glyph font, whose private-use characters are the skin's icons (a menu's delete cross).
inline constexpr const char* kGlyphFontName = "Velmora.ttf";
// The registry's font of that name, or the default font when it cannot give one: logged in "gui"
// under inUser, so that what uses it still shows, in a plain face.
juce::Font FontOrDefault(const std::string& inName, std::string_view inUser);

} // namespace Velmora::JuceVelmoraLib
