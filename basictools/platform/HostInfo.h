#pragma once

#include <string>
#include <string_view>

// Facts about the machine, the user and the running program: home and program-data folders,
// the paths of the host executable and of our own binary, the plug-in bundle layout.
namespace Velmora {

// Suffix of shared libraries; every library name the code builds goes through it.
inline constexpr std::string_view kSharedLibrarySuffix = ".so";
// Our folder below the program-data folder.
inline constexpr std::string_view kVendorFolderName = "Velmora";
// Bundle layout: Name.vst3/Contents/<kBundleBinaryFolder>/Name.so, resources in Contents/Resources/.
inline constexpr std::string_view kBundleBinaryFolder = "x86_64-linux";

// HOME when set and not empty, else the user's entry in the password database; "" when neither gives one.
std::string GetHomeFolder();

// A leading "~" (alone or before "/") replaced by the home folder; kept when there is no home folder.
// Other texts ("~user/…" included) come back unchanged.
std::string ExpandHomeFolder(std::string_view inPath);

// $XDG_DATA_HOME when set and absolute, else home + "/.local/share"; no trailing "/".
std::string GetProgramDataFolder();

// $XDG_STATE_HOME when set and absolute, else home + "/.local/state"; no trailing "/". Logs live below it.
std::string GetStateFolder();

// The folder each of those lies in that the plug-in never makes: the home folder for a folder in it
// (the variable's, or the fallback below home), else the parent of the variable's folder. A host run
// with HOME=/nonexistent (a service account) gets no data folder rather than a home made for it; a
// missing folder below an existing home is made, as the XDG rules ask of a program that writes there.
std::string GetProgramDataBase();
std::string GetStateBase();

// Writes the folder of an index and returns true; false, leaving outPath alone, for an index outside 0..7.
// 0 the program-data folder with a trailing "/", 1 and 2 "", 3 "~/Desktop/", 4 "~/Downloads/", 5 "~/",
// 6 "/", 7 "~/Documents/", each leading "~" replaced by the home folder.
bool GetSystemFolder(int inIndex, std::string& outPath);

// The running executable's full path; "" (and a line on stderr) when it cannot be read.
std::string GetHostFullPath();

// The absolute path of the binary holding this code: the plug-in's .so, or the executable it is linked into.
// A link outside a bundle gives the file it leads to. "" (and a line on stderr) when the loader cannot tell.
std::string GetDyLibFullPath();

// The host executable's name without extension.
std::string GetMainBundleName();

// The folder that holds a binary; for a binary inside a bundle (…/X/Name.vst3/Contents/*-linux/Name.so)
// the folder that holds the bundle (X). A folder named "data" is stepped over. No trailing "/".
std::string InstallationFolderOf(std::string_view inBinaryPath);

// "…/Name.vst3/Contents/Resources/" for a binary inside a bundle, else "".
std::string BundleResourcesFolderOf(std::string_view inBinaryPath);

} // namespace Velmora
