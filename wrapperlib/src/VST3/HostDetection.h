#pragma once

#include <cstdint>
#include <string_view>

namespace Velmora::WrapperLib {

// The host application as a number, from the running executable: 1-3 Live 6-8, 4 Live, 6 Adobe
// Premiere, 7 Logic, 9 our own stand-alone application, 10 Bitwig, 13 Pro Tools, 14 Digital
// Performer, 15 FL, 16 GarageBand, 18 MainStage, 21 Reaper, 22-27 Cubase 4-7 and Cubase, 28-31
// Nuendo 3-5 and Nuendo, 34-36 Wavelab 7, 8 and Wavelab, 38 Studio One, 39-40 Tracktion 3 and
// Tracktion, 41 WaveBurner, 43 Mixbus, 44 Reason, 45 Komplete Kontrol, 46 Maschine, 47 Waveform;
// 0 for any other. Other parts of the plug-in rely on these numbers.
//
// Each known name is looked for, ignoring ASCII case, in the full path or in the file name; the
// first match in a fixed order decides. The short names match generously on purpose: any file name
// holding "fl" (such as "Reflow") counts as FL when nothing earlier matched. Worked out anew on
// every call; any thread.
uint32_t GetHostName();

// The same from a given executable path. A path inside the system's out-of-process Audio Unit
// service ("AUHostingServiceXPC") is replaced by the main bundle's name, which names the
// application using the service.
uint32_t GetHostNameOf(std::string_view inFullPath, std::string_view inMainBundleName);

// The largest code GetHostName returns.
inline constexpr uint32_t kLastHostCode = 47;
// The host codes other parts test by number.
inline constexpr uint32_t kHostLogic = 7;
inline constexpr uint32_t kHostFL = 15;
inline constexpr uint32_t kHostBitwig = 10;
inline constexpr uint32_t kHostStandalone = 9;
inline constexpr uint32_t kHostStudioOne = 38;

// The family other parts group hosts by: 1 Live (codes 1-4), 2 Logic (7), 3 FL (15), 4 Cubase
// (22-27), 5 Sonar (11, 12), 6 Studio One (38), 7 Pro Tools (13), 8 MainStage (18), 9 GarageBand
// (16), 10 Reaper (21), 11 Digital Performer (14); 0 for every other code.
int32_t GetHostFamily(uint32_t inHostCode) noexcept;
// The name a session record gives the host code ("Unknown Host" for 0 and codes past the table).
std::string_view GetHostDisplayName(uint32_t inHostCode) noexcept;

} // namespace Velmora::WrapperLib
