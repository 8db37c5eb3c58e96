#pragma once

#include <string>
#include <string_view>

// The logger's files: where the plug-in's users log by default, and how a file is rotated.
namespace Velmora::LogFiles {

// The users' default file, in the vendor folder below the XDG state folder.
inline constexpr std::string_view kUserLogName = "Velmora.log";
// A file is rotated once a line would grow it past this size: it becomes "<file>.1", the older
// ones move up to "<file>.<kRotatedFiles>", and the oldest is dropped. "LogRotate 0" keeps one file.
inline constexpr long kRotateSize = 4L << 20;
inline constexpr int kRotatedFiles = 2;

// "<state folder>/Velmora/Velmora.log", its folder made when missing; "" when there is no home
// folder to put it in or the folder cannot be made.
std::string DefaultUserLogFile();

} // namespace Velmora::LogFiles
