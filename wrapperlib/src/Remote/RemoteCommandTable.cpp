#include "Remote/RemoteController.h"

namespace Velmora::WrapperLib {

namespace {

std::string GetHelpText(const std::string& inCommand)
{
    return "    This command accepts as many parameter names as you want.\n"
           "    Returns for each parameter on a separated line:\n"
           "    name: mapped_value (normalized_value)\n"
           "    Ex: " +
           inCommand +
           " Cutoff \n"
           "    > Cutoff: 441.00 (0.4321)\n"
           "    Ex: " +
           inCommand +
           " Cutoff \"Master Volume\"\n"
           "    > Cutoff: 441.00 (0.4321)\n"
           "    > Master Volume: -6 (0.0000)\n";
}

std::string SetHelpText(const std::string& inCommand)
{
    return "    By default, sets the mapped value.\n"
           "    If the values ends with a 'n', set the normalized value instead.\n"
           "    This command accepts as many pairs name/value as you want.\n"
           "    Ex: " +
           inCommand +
           " Cutoff 1234.5\n"
           "    Ex: " +
           inCommand +
           " Cutoff 0.5n\n"
           "    Ex: " +
           inCommand + " Cutoff 0.5n \"Master Volume\" -6\n";
}

std::string GetPresetHelpText(const std::string& inCommand)
{
    return "   Ex: " + inCommand + "\n   > Classic Road\n   > Factory";
}

std::string LoadHelpText(const std::string& inCommand)
{
    return "    Usually you can give only the preset name,\n"
           "    but for presets that have the same name,\n"
           "    you will need to specify the instrument and/or bank.\n"
           "    Ex: " +
           inCommand +
           " \"Glass Bells\" // instrument and bank are deduced\n"
           "    Ex: " +
           inCommand +
           " \"Init\" \"Factory\" \"Tessary\" // other instruments have an \"Init\" preset too\n"
           "    Ex: " +
           inCommand + " \"Glass Bells\" \"\" \"Tessary\" // the bank is deduced\n";
}

} // namespace

void RemoteController::FillCommandTable()
{
    using R = RemoteController;
    AddCommand("cc", "cc channel number value [number value ...] :", "send one or more MIDI CCs on a channel.",
               "    channel: 0..15, number: 0..127, value: 0..127\n"
               "    This command accepts as many pairs number/value as you want.\n"
               "    Ex: cc 0 64 127 // activate Sustain\n"
               "    Ex: cc 0 74 64 71 0 // sets cc 74 to 64 and cc 71 to 0.\n"
               "    Ex: cc 1 74 64 71 0 // same thing on channel 1\n",
               &R::SendCC, &R::CompleteCC);
    AddCommand("click",
               "click comp_name :\nclick playlist [0-9] :\nclick smartfilled sc_name index :\n"
               "click smartfilledchild sc_name index :\nclick textbox textbox_name text :",
               "Simulate a mouse click on a component.", "", &R::SimulateClick);
    AddCommand("debug_repaint", "debug_repaint [0|1] :", "Enable or disable showing repaint zones.", "",
               &R::DebugRepaint, &R::CompleteDebugRepaint);
    AddCommand("deletebank", "deletebank bank :", "Delete a bank in the Preset Browser.", "", &R::DeleteBankByName);
    AddCommand("export", "export bank_name path_to_file :", "Export a bank to a given location.",
               "    path_to_file must be an absolute path to an exported file on the disk.\n"
               "    Ex: export 'OrbiDeck Factory' /root/.config/MyBank.qbvx // Import Kesh preset or bank",
               &R::ExportBank);
    AddCommand("get", "get param [param ...] :", "get a parameter's value in the main slot.", GetHelpText("get"),
               &R::GetParam, &R::CompleteGetParam);
    AddCommand("get1", "get1 param [param ...] :", "get a parameter's value in Part 1.", GetHelpText("get1"),
               &R::GetParam, &R::CompleteGetParam);
    AddCommand("get2", "get2 param [param ...] :", "get a parameter's value in Part 2.", GetHelpText("get2"),
               &R::GetParam, &R::CompleteGetParam);
    AddCommand("get_preset", "get_preset:", "Returns the name and bank of the current preset",
               GetPresetHelpText("get_preset"), &R::GetCurrentPreset);
    AddCommand("get_preset1", "get_preset1:", "Returns the name and bank of the current preset part1",
               GetPresetHelpText("get_preset1"), &R::GetCurrentPreset);
    AddCommand("get_preset2", "get_preset2:", "Returns the name and bank of the current preset part2",
               GetPresetHelpText("get_preset2"), &R::GetCurrentPreset);
    AddCommand("help", "help [command] :", "this help. Type 'help <command>' for more info on a specific commmand.", "",
               &R::Help, &R::CompleteHelp);
    AddCommand("import", "import path_to_file :", "Import a preset, bank or playlist.",
               "    path_to_file must be an absolute path to an exported file on the disk.\n"
               "    Ex: import /root/.config/MyBank.qbvx // Import Kesh preset or bank\n"
               "    Ex: import /root/MyPlaylist.zplst // Import playlist",
               &R::ImportFile);
    AddCommand("is_loading_preset",
               "is_loading_preset:", "Returns 'true' if we are currently loading a preset or its samples.", "",
               &R::IsLoadingPreset);
    AddCommand("list", "list [factory_only]:", "List all presets, with their bank and instrument.", "",
               &R::ListAllPresets);
    AddCommand("list_presets", "list_presets [factory|user|all] [bank] [instrument]",
               "List all presets, with their bank and instrument, with filtering.", "", &R::ListPresetsFiltered);
    AddCommand("load", "load preset [bank] [instrument] :", "load a preset in the main slot.", LoadHelpText("load"),
               &R::LoadPreset, &R::CompleteLoadPreset);
    AddCommand("load1", "load1 preset [bank] [instrument] :", "load a preset in Part 1.", LoadHelpText("load1"),
               &R::LoadPreset, &R::CompleteLoadPreset);
    AddCommand("load2", "load2 preset [bank] [instrument] :", "load a preset in Part 2.", LoadHelpText("load2"),
               &R::LoadPreset, &R::CompleteLoadPreset);
    AddCommand("logs", "logs category level :", "Update the current log level for a given category.",
               "Check log.conf for the list of categories and levels.", &R::SetLogLevel);
    AddCommand("midi", "midi message :", "Send any kind of MIDI message.",
               "    message : any list of hex digits. spaces are removed.\n"
               "    See also the 'note' and 'cc' commands for simpler midi messages.\n"
               "    Ex: midi 90 3c 40 // note on C3 velo 64\n"
               "    Ex: midi b0007f // CC 0 (mod wheel) to 127\n"
               "    Ex: midi f0 ... f7 // sysex \n",
               &R::SendMidi);
    AddCommand("mouse", "mouse up|down component :\nmouse hover true|false component :",
               "Simulate a mouse event on a component.", "", &R::SimulateMouse);
    AddCommand("next", "next :", "load the next preset in the main slot.", "", &R::LoadAdjacentPreset);
    AddCommand("note", "note on|off channel note velo [note velo ...] :\nnote off channel all :",
               "Press or release MIDI notes on a channel.",
               "    channel: 0..15, note: 0..127 or A0..C8, velo: 0..127\n"
               "    Ex: note on 0 C3 100\n"
               "    Ex: note on 0 60 100 // same as above\n"
               "    Ex: note on 0 C3 127 E3 127 G3 127\n"
               "    Ex: note off 0 C3 0 E3 0 G3 0\n"
               "    Ex: note off 0 all // All Notes Off\n",
               &R::SendNote, &R::CompleteNote);
    AddCommand("noteplayed", "noteplayed :", "Returns the index of the last note played by the audio engine", "",
               &R::GetPlayedNotes);
    AddCommand("perf",
               "perf start [recording name]\n\tperf stop\n\tperf dump [filename] [no_named_dps] "
               "[only_named_dps]\tperf clean_named_dps",
               "Controls the recording of performance statistics.",
               "    dump no_named_dps: Do not dump named datapoints\n"
               "    dump only_named_dps: Dump only the named datapoints\n"
               "    clean_named_dps: Clean the named datapoints, in case you want to discard previous values.\n"
               "    Example:\n"
               "        perf start \"Mucho Bello\"\n"
               "        #More commands?\n"
               "        perf stop\n"
               "        perf dump \"Perf record - Mucho Bello.json\" no_named_dps\n",
               &R::Perf);
    AddCommand("prev", "prev :", "load the previous preset in the main slot.", "", &R::LoadAdjacentPreset);
    AddCommand("save", "save :", "Save the current preset.", "", &R::SaveCurrentPreset);
    AddCommand("saveas", "saveas bank name",
               "Saves the current preset with the specified name in the specified bank.\nThe preset will be saved as "
               "Factory if the Sound Design mode is on, otherwise it\nwill save as a User preset.",
               "    Ex: saveas \"My Bank\" \"My Preset\"", &R::SaveCurrentPresetAs);
    AddCommand("saveto", "saveto filepath :", "Save the current preset to the given file.",
               " /!\\ This does not change ANYTHING about the file, only save the current preset to a file.    Use "
               "`saveto` to properly retrieve the current state into a file.   Ex: saveto \"Extracted Preset\"",
               &R::SaveCurrentPresetTo);
    AddCommand("set", "set param value [param value ...] :", "set a parameter's value in the main slot.",
               SetHelpText("set"), &R::SetParam, &R::CompleteSetParam);
    AddCommand("set1", "set1 param value [param value ...] :", "set a parameter's value in Part 1.",
               SetHelpText("set1"), &R::SetParam, &R::CompleteSetParam);
    AddCommand("set2", "set2 param value [param value ...] :", "set a parameter's value in Part 2.",
               SetHelpText("set2"), &R::SetParam, &R::CompleteSetParam);
    AddCommand("show_macro", "show_macro [param_name] [depth] :",
               "Display the mappings of a macro or mirrored param from the ParamMappingMgr.",
               "    If param_name is not given, shows all the macro parameters.\n"
               "    depth controls the number of nested levels of mappings displayed.\n"
               "    Ex: show_macro __Macro1 \n"
               "     __Macro1 \n"
               "       |-> _Slot1___Macro1\n"
               "       |-> _Slot2___Macro1\n"
               "    Ex: show_macro __Macro1 2\n"
               "     __Macro1 \n"
               "       |-> _Slot1___Macro1\n"
               "       |     |-> _Slot1_Cutoff\n"
               "       |-> _Slot2___Macro1\n"
               "             |-> _Slot2_Brightness\n",
               &R::ShowMacro, &R::CompleteShowMacro);
    AddCommand("signal", "signal slot_name comp_name :", "Send a signal to the slot slot_name of component comp_name.",
               " Only works with for signals without arguments.", &R::SendSignal);
    AddCommand("smooth_preset_transition",
               "smooth_preset_transition on|off:", "Enabled or disables smooth preset transitions.", "",
               &R::SetSmoothPresetTransition);
}

} // namespace Velmora::WrapperLib
