#pragma once

// The picture folders of the image keyboards. A file "key_up_60_bounds_120_152[_top|_bottom].png" is
// the released (or "down": pressed) picture of note 60 at x 120; a folder "key_60" holds the eight
// positions of one key, "pos_N_x_X" or "upper_pos_N_x_X" / "lower_pos_N_x_X". Folders are read
// sorted by name so that the same folder always builds the same keyboard.

#include <array>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace Velmora::JuceVelmoraLib {

struct KeyPictures
{
    std::string mDownImage;
    std::string mDownBottomImage;
    int mDownX = -1;
    std::string mUpImage;
    std::string mUpBottomImage;
    int mUpX = -1;
};

struct KeyPictureTable
{
    std::map<unsigned, KeyPictures> mKeys;
    bool mSplitKeys = false;
};

// One file of an image keyboard folder (its name without the folder). Throws on a malformed name.
void AddKeyPicture(KeyPictureTable& ioTable, std::string_view inFileName, const std::string& inPath, int inMidiFirst,
                   int inNbKeys, float inScaleX);
// Every file of the folder, sorted by name; each path is inPrefix + "/" + the file's name. Throws on
// a malformed name and when the notes found do not match "nb-keys" and "midi-first".
KeyPictureTable ReadKeyPictures(const std::string& inFolder, const std::string& inPrefix, int inMidiFirst, int inNbKeys,
                                float inScaleX);

struct EightPositionPictures
{
    std::array<std::string, 8> mLower;
    std::array<std::string, 8> mUpper;
    std::array<int, 8> mX{};
};

// One picture of a key folder. Positions outside 1..8 are malformed names too. Throws.
void AddEightPositionPicture(EightPositionPictures& ioKey, std::string_view inFileName, const std::string& inPath);
// The key folders "key_N" of the folder, sorted by name; notes outside the range are skipped, a
// sub-folder that is not a key ends the scan (logged). Throws on a malformed picture name.
std::map<unsigned, EightPositionPictures> FillMapKeysInfos(const std::string& inFolder, int inMidiFirst, int inNbKeys);

// The "_"-separated tokens: a leading "_" is skipped, two in a row give an empty token.
std::vector<std::string_view> SplitPictureName(std::string_view inName);
// A decimal integer token; throws the number-conversion error otherwise.
int PictureNameNumber(std::string_view inToken);

} // namespace Velmora::JuceVelmoraLib
