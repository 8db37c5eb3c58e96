#pragma once

#include "Params/ISamplesManager.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace Velmora::WrapperLib {

using SampleStatus = ISamplesManager::SampleStatus;

// Without "." elements and with each ".." removed together with the element before it; ".." that
// would climb above the root of an absolute path are dropped, so the root stays. A path made only of
// "." gives "."; an empty path stays empty. Separators are "/".
std::filesystem::path LexicallyNormalPath(const std::filesystem::path& inPath);
std::string NormalizedPathText(const std::filesystem::path& inPath);

// The canonical form of the longest leading part of the path that exists (links resolved, relative
// paths taken from the working folder), followed by the normalised rest. A file-system error counts
// as "does not exist".
std::string WeaklyCanonicalPath(std::string_view inPath);

// The two parts with one "/" between them (none added after a trailing "/"; an empty part adds none).
std::string JoinPath(std::string_view inFirst, std::string_view inSecond);

// Whether something exists at the path, and whether that is a regular file (links followed);
// errors count as nothing there.
bool PathExists(const std::filesystem::path& inPath) noexcept;
bool IsRegularFile(const std::filesystem::path& inPath) noexcept;

// Whether a relative path stays where it is put: not absolute, no ".." element.
bool IsContainedRelativePath(std::string_view inPath);

// The extension (with its dot) in lower case; "" without one.
std::string LowerCaseExtension(std::string_view inPath);

// The text of a record: at most its length, and never past a zero byte.
std::string AudioSamplePathText(const ISamplesManager::AudioSample& inSample);

// The record a sample operation writes: the text cut to 255 characters, state 0 and the folder index.
ISamplesManager::AudioSample MakeAudioSample(std::string_view inText, int32_t inFolderIndex);

} // namespace Velmora::WrapperLib
