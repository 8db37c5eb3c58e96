#pragma once

// Velocity-curve files (".vel"): a "rootnode" of "velocity-curve-point" elements with normalised
// "x" and "y" (y upwards), kept in "resources/vel_profiles/" under "Factory" and "User". The files
// are user input: size-limited, numbers read without locale, names checked before they become paths.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace Velmora::JuceVelmoraLib::VelocityCurveFiles {

inline constexpr std::string_view kExtension = ".vel";
inline constexpr std::string_view kFactoryFolder = "Factory";
inline constexpr std::string_view kUserFolder = "User";

struct CurvePoint
{
    float mX = 0.0f;
    float mY = 0.0f;
    bool operator==(const CurvePoint&) const = default;
};

struct CurveEntry
{
    std::string mName;
    bool mUser = false;
};

enum class ReadStatus
{
    kRead,
    kNoDocument,     // empty file or no "rootnode": logged by the caller, nothing changes
    kIncompletePoint // a point without "x" or "y": the load stops silently
};

struct ReadResult
{
    ReadStatus mStatus = ReadStatus::kNoDocument;
    std::vector<CurvePoint> mPoints;
};

// Fixed notation with six decimals ("0.250000").
std::string FormatValue(float inValue);
// The number the text begins with (after white space); what follows is ignored. Throws on no number
// and on "nan" or "inf".
float ParseValue(std::string_view inText);

// Throws on a syntax error and a value that is not a number; a text of any size is read.
ReadResult ReadCurveText(std::string_view inText, std::string_view inSourceName);
ReadResult ReadCurveFile(const std::string& inPath);
// The document's text, as written to a file.
std::string CurveText(const std::vector<CurvePoint>& inPoints);
bool WriteCurveFile(const std::string& inPath, const std::vector<CurvePoint>& inPoints);

// The resources folder + "resources/vel_profiles/".
std::string CurveFolder();
// Factory curves then user ones, each sorted by name; empty without a "Factory" folder.
std::vector<CurveEntry> ListCurves(const std::string& inCurveFolder);
// The curve's file: exactly its name + ".vel" in its folder; "" when that is no regular file.
std::string FindCurveFile(const std::string& inCurveFolder, const CurveEntry& inEntry);
// A name the user may save under: not empty and one plain path element.
bool IsValidCurveName(std::string_view inName);
// Writes the user curve (the "User" folder made on demand); false for a refused name or a failed write.
bool SaveUserCurve(const std::string& inCurveFolder, std::string_view inName, const std::vector<CurvePoint>& inPoints);
// Removes only name + ".vel" in "User"; false when the name is refused or nothing was removed.
bool DeleteUserCurve(const std::string& inCurveFolder, std::string_view inName);

} // namespace Velmora::JuceVelmoraLib::VelocityCurveFiles
