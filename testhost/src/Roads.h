#pragma once

#include "HostOptions.h"

namespace VelmoraHost {

// A user's road through the plug-in's editor and the host, checked at every stage by what the
// user sees (pictures of the editor against references in mPictures) and what the host sees
// (parameter values, renders, state blobs, files of the program data):
//   "preset":    a type filter and a row of the browser load a preset; next and previous step
//                through the list; the host's state brings it back in a new instance.
//   "saveas":    the save popup writes a user preset that the browser lists with its styles; names
//                that are no single file name are refused with the popup's message; the preset is
//                still there after the module was unloaded and loaded again.
//   "instances": two instances of one process write the one preset database; what one saves, the
//                other's open browser lists.
//   "reopen":    the skin switched, the editor closed and opened again: the page, the skin, the size
//                and the parameters are kept, and the state opens a new instance on the same page.
//   "undo":      a turn of the cutoff knob and a preset chosen in the browser, each undone and
//                redone with the top bar's buttons: the knob, the toolbar, the host's values and the
//                engine go back and forth with them (RoadUndo.cpp).
//   "size":      the editor's size chosen on the settings page: over closings and in a restored
//                instance the editor keeps the size, the page and the values (RoadUndo.cpp).
//   "held":      the preset library held by another process (its lock): the editor opens again
//                and again with no popup over it, the browser says the presets are loading, and
//                lists them without a click once the library is let go (RoadLibrary.cpp).
//   "firststart": a first start in an empty program data at each of the host's paces (Pace): the
//                instance played at once is heard at its pitches, the factory content installed.
//   "paces":     a preset loaded from the browser, restored and a new instance made while the host's
//                device plays, then the phrase at each pace: heard at its pitches every time.
//   "playlists": a table of the playlist actions on the factory playlist: a preset added from the
//                list (its count kept), the playlist opened, a preset loaded from it, a preset and a
//                song dragged elsewhere, the stage's steps, each load reaching the host; a new
//                instance after the module went shows the playlist as left (RoadPlaylists.cpp).
//   "synthmod":  the synth and modulation pages, the undo history, the envelope editors, the tutorial,
//                the macros and the keyboard, a table of rows each driven as a hand does it, in both
//                skins, then a new instance on the same folders (RoadSynthMod.cpp).
//   "banks":     a preset saved into a new bank, whose tile's menu renames the bank (typed) and
//                deletes it (confirmed): the files, tiles, rows and the information panel follow; the
//                factory's banks open no menu (RoadBanks.cpp).
//   "settings":  the settings page's acceptance table: the MIDI controller, channel and take-over
//                fields, the two assignment lists, "Assign from list" and the learned assignments'
//                menu, driven as a user does, then what a new instance on the same folders shows,
//                in both skins (RoadSettings.cpp).
// Returns the process's exit code: 0 when every check held.
int RunRoad(const HostOptions& inOptions);

} // namespace VelmoraHost
