# The roads of a user's hand on the controls, through the shipped bundle with its real editor (the
# 100 % editor, its own program data each): what the host records and shows, what the engine
# received, and what the editor shows, in boxes compared with reference pictures. Included by
# testhost/CMakeLists.txt, which defines velmora_host_editor_test, out and pictures.

# A knob turn: a drag down the cutoff knob (623,152) is one gesture the host records, begun,
# performed and ended in that order; the host then shows the value the knob's popup shows on hover
# (the box holds the knob, its popup and the filter's response); a new instance given that value by
# the host plays a note bit-identically, so the engine received the value in the block after the drag.
velmora_host_editor_test(road.knob
  "ok    step: drag on Cutoff: begin 1, perform [1-9][0-9]*, end 1, in order\n.*ok    step: the host shows Cutoff = \"3[.]81 kHz\"\n.*ok    step: look at 560,100 200x120: matches[^\n]*\n.*ok    step: engine follows Cutoff = 3[.]81 kHz: the note, heard at its pitch, matches[^\n]*\n.*result: passed"
  "GUI Size=0;__SKIN__=Dark"
  editor ${TESSARY_BUNDLE_DIR} --png ${out}/road-knob.png --size 1000x640
  --drag 623,152,0,60 --host-text "Cutoff=3.81 kHz" --hover 623,152
  --look 560,100,200,120,${pictures}/editor-knob-turn-popup-100.png --engine-follows Cutoff)

# MIDI learn from the host's MIDI input: LEARN (884,24), the cutoff knob, control change 21; out of
# learn mode the controller moves the knob once it has met the value (the settings' pick-up mode,
# "Scale": 127 at the open filter's top, then 10). A new instance restored from the state follows the
# same controller (the assignment is part of the state), picking it up the same way (20, then 64),
# and the settings page (414,24) lists it. Back on the synth page (186,24), in learn mode, the popup
# click (the right button) on the knob unlearns it: the list keeps the control without a controller, and the controller then moves nothing, in a
# restored instance either (its "Cutoff" stays at the 34 Hz that CC 21 = 10 gave).
velmora_host_editor_test(road.midilearn
  "ok    step: control change 21 = 10 on channel 1; 600,130 46x46: [1-9][0-9]* pixel[(]s[)] changed\n.*ok    step: a new instance restored from the state, given control change 21 = 20, 64 on channel 1, shows Cutoff = \"650 Hz\"\n.*ok    step: look at 10,290 980x60: matches[^\n]*\n.*ok    step: right click at 623,152\n.*ok    step: look at 10,290 980x60: matches[^\n]*\n.*ok    step: a new instance restored from the state, given control change 21 = 127 on channel 1, shows Cutoff = \"34 Hz\"\n.*result: passed"
  "GUI Size=0;__SKIN__=Dark"
  editor ${TESSARY_BUNDLE_DIR} --png ${out}/road-midilearn.png --size 1000x640
  --click 884,24 --click 623,152 --cc 1,21,100 --click 884,24 --cc 1,21,127 --cc 1,21,10
  --changes 600,130,46,46
  --restored-cc "1,21,20,64,Cutoff=650 Hz" --click 414,24
  --look 10,290,980,60,${pictures}/editor-midilearn-list-learned-100.png
  --click 186,24 --click 884,24 --right-click 623,152 --click 884,24 --cc 1,21,127 --click 414,24
  --look 10,290,980,60,${pictures}/editor-midilearn-list-unlearned-100.png
  --restored-cc "1,21,127,Cutoff=34 Hz")

# A control moved while learning is the learning's, in the sound as in the editor: the cutoff knob
# turned to 3.81 kHz, then in learn mode CC 21 goes to it and is moved on; the host keeps 3.81 kHz,
# and a new instance given that value by the host plays the note as this one does (the engine did
# not take the control either).
velmora_host_editor_test(road.midilearn.sound
  "ok    step: control change 21 = 120 on channel 1\n.*ok    step: the host shows Cutoff = \"3[.]81 kHz\"\n.*ok    step: engine follows Cutoff = 3[.]81 kHz: the note, heard at its pitch, matches[^\n]*\n.*result: passed"
  "GUI Size=0;__SKIN__=Dark"
  editor ${TESSARY_BUNDLE_DIR} --png ${out}/road-midilearn-sound.png --size 1000x640
  --drag 623,152,0,60 --click 884,24 --click 623,152 --cc 1,21,100 --cc 1,21,110 --cc 1,21,120
  --host-text "Cutoff=3.81 kHz" --engine-follows Cutoff --click 884,24)

# Learning a controller that another knob holds: in learn mode CC 21 goes to the cutoff knob, then,
# with the resonance knob (679,152) clicked, CC 21 again takes it over, and the cutoff knob stops
# showing it as its own at once (no two knobs marked as taking one controller). The settings page
# lists Cutoff without a controller and Resonance with it.
velmora_host_editor_test(road.midilearn.takeover
  "ok    step: click at 679,152\n.*ok    step: control change 21 = 100 on channel 1; 600,130 46x46: [1-9][0-9]* pixel[(]s[)] changed\n.*ok    step: look at 10,290 980x85: matches[^\n]*\n.*result: passed"
  "GUI Size=0;__SKIN__=Dark"
  editor ${TESSARY_BUNDLE_DIR} --png ${out}/road-midilearn-takeover.png --size 1000x640
  --click 884,24 --click 623,152 --cc 1,21,100 --click 679,152 --cc 1,21,100 --changes 600,130,46,46
  --click 884,24 --click 414,24
  --look 10,290,980,85,${pictures}/editor-midilearn-list-takeover-100.png)

# More learned controllers than the settings page's panel holds: twelve knobs learned in a row (CC 20
# to 31) are listed in order, the first ones under the titles with a scroll bar beside them; the
# wheel over the list brings the last ones, down to the amplitude envelope's attack on CC 31, into view.
velmora_host_editor_test(road.midilearn.many
  "ok    step: look at 500,325 490x210: matches[^\n]*\n.*ok    step: wheel[^\n]*\n.*ok    step: look at 500,325 490x210: matches[^\n]*\n.*result: passed"
  "GUI Size=0;__SKIN__=Dark"
  editor ${TESSARY_BUNDLE_DIR} --png ${out}/road-midilearn-many.png --size 1000x640
  --click 884,24
  --click 136,152 --cc 1,20,64 --click 192,152 --cc 1,21,64 --click 248,152 --cc 1,22,64 --click 424,152 --cc 1,23,64
  --click 480,152 --cc 1,24,64 --click 536,152 --cc 1,25,64 --click 623,152 --cc 1,26,64 --click 679,152 --cc 1,27,64
  --click 735,152 --cc 1,28,64 --click 791,152 --cc 1,29,64 --click 847,152 --cc 1,30,64 --click 47,340 --cc 1,31,64
  --click 884,24 --click 414,24
  --look 500,325,490,210,${pictures}/settings-lists-learned-many-top-100.png
  --wheel 740,450,6
  --look 500,325,490,210,${pictures}/settings-lists-learned-many-end-100.png)

# Modulation: with the cutoff lowered by a drag (at its top a positive modulation has no room to
# show), LFO 1's MOD handle (724,237), first under the resting pointer, dropped on the cutoff knob fills the matrix's second slot at
# 25 %; on the modulation page (262,24) a drag on the amount knob of "Modulations of" (953,101) sets
# it to 49 %, one gesture the host records; the matrix row shows the amount from the bar's centre
# mark and as "49 %", the knob on the synth page (186,24) its ring, and a new instance given the
# slot's values and the cutoff by the host plays a note bit-identically: the engine's slot received
# them.
velmora_host_editor_test(road.modulation
  "ok    step: drop from 724,237 to 623,152: Mod 2 Source = LFO 1, Mod 2 Destination = Cutoff, Mod 2 Amount = 25 %\n.*ok    step: drag on Mod 2 Amount: begin 1, perform [1-9][0-9]*, end 1, in order\n.*ok    step: the host shows Mod 2 Amount = \"49 %\"\n.*ok    step: look at 10,150 580x50: matches[^\n]*\n.*ok    step: look at 590,120 70x70: matches[^\n]*\n.*ok    step: engine follows Cutoff = 1[.]26 kHz, Mod 2 Source = LFO 1, Mod 2 Destination = Cutoff, Mod 2 Amount = 49 %: the note, heard at its pitch, matches[^\n]*\n.*result: passed"
  "GUI Size=0;__SKIN__=Dark"
  editor ${TESSARY_BUNDLE_DIR} --png ${out}/road-modulation.png --size 1000x640
  --drag 623,152,0,100 --hover 724,237 --drop 724,237,-101,-85 --click 262,24 --drag 953,101,0,-30
  --host-text "Mod 2 Amount=49 %" --look 10,150,580,50,${pictures}/editor-modulation-amount-row-100.png
  --click 186,24 --look 590,120,70,70,${pictures}/editor-modulation-amount-ring-100.png
  --engine-follows "Cutoff,Mod 2 Source,Mod 2 Destination,Mod 2 Amount")

# The amount on the knob itself: with LFO 1 dropped on the lowered cutoff knob (25 %), an Alt-drag
# down the knob (the ring's own click) moves the amount as fast as a plain drag moves a value (20
# pixels: 9 %), one gesture the host records, the cutoff left where it was; Ctrl added slows it to
# 1/375 of the amount's range per pixel (30 pixels up: back to 25 %). The ring shows the smaller
# amount in between.
velmora_host_editor_test(road.modulation.ring
  "ok    step: drop from 724,237 to 623,152: Mod 2 Source = LFO 1, Mod 2 Destination = Cutoff, Mod 2 Amount = 25 %\n.*ok    step: drag on Mod 2 Amount with Alt_L: begin 1, perform [1-9][0-9]*, end 1, in order\n.*ok    step: the host shows Mod 2 Amount = \"9 %\"\n.*ok    step: the host shows Cutoff = \"1[.]26 kHz\"\n.*ok    step: hover at 500,620\n.*ok    step: look at 590,120 70x70: matches[^\n]*\n.*ok    step: drag on Mod 2 Amount with Alt_L[+]Control_L: begin 1, perform [1-9][0-9]*, end 1, in order\n.*ok    step: the host shows Mod 2 Amount = \"25 %\"\n.*result: passed"
  "GUI Size=0;__SKIN__=Dark"
  editor ${TESSARY_BUNDLE_DIR} --png ${out}/road-modulation-ring.png --size 1000x640
  --drag 623,152,0,100 --hover 724,237 --drop 724,237,-101,-85 --drag-with Alt_L,623,152,0,20
  --host-text "Mod 2 Amount=9 %" --host-text "Cutoff=1.26 kHz" --hover 500,620
  --look 590,120,70,70,${pictures}/editor-modulation-ring-alt-drag-100.png
  --drag-with Alt_L+Control_L,623,152,0,-30 --host-text "Mod 2 Amount=25 %")

# A switch: a click on LFO 1's Sync switch (795,317; a press and release held still, the drag of
# no length whose gestures the host records) switches it on in one gesture the host records, begun,
# performed once and ended; the switch shows its on look and the host "On". A second click switches
# it off the same way.
velmora_host_editor_test(road.switch
  "ok    step: drag on LFO 1 Sync: begin 1, perform 1, end 1, in order; 778,308 34x18: [1-9][0-9]* pixel[(]s[)] changed\n.*ok    step: the host shows LFO 1 Sync = \"On\"\n.*ok    step: drag on LFO 1 Sync: begin 1, perform 1, end 1, in order; 778,308 34x18: [1-9][0-9]* pixel[(]s[)] changed\n.*ok    step: the host shows LFO 1 Sync = \"Off\"\n.*result: passed"
  "GUI Size=0;__SKIN__=Dark"
  editor ${TESSARY_BUNDLE_DIR} --png ${out}/road-switch.png --size 1000x640
  --drag 795,317,0,0 --changes 778,308,34,18 --host-text "LFO 1 Sync=On"
  --drag 795,317,0,0 --changes 778,308,34,18 --host-text "LFO 1 Sync=Off")

# Modulation from the host: with the cutoff lowered, the host's own writes of the matrix's third slot
# (an amount of +50 %, LFO 1 as its source, then the cutoff as its destination) draw the cutoff
# knob's ring (590,120) as the last write lands; the source back to None takes the ring away, LFO 1
# again brings it back. On the modulation page, whose "Modulations of" shows the cutoff's (600,85),
# the host's write of the resonance as the slot's destination takes its row away, the cutoff again
# brings it back.
velmora_host_editor_test(road.modulation-host
  "ok    step: drag on Cutoff: begin 1, perform [1-9][0-9]*, end 1, in order\n.*ok    step: set Mod 3 Amount to 0[.]75\n.*ok    step: set Mod 3 Source to 0[.]09\n.*ok    step: set Mod 3 Destination to 0[.]64; 590,120 70x70: [1-9][0-9]* pixel[(]s[)] changed\n.*ok    step: set Mod 3 Source to 0[.]00; 590,120 70x70: [1-9][0-9]* pixel[(]s[)] changed\n.*ok    step: set Mod 3 Source to 0[.]09; 590,120 70x70: [1-9][0-9]* pixel[(]s[)] changed\n.*ok    step: the host shows Mod 3 Destination = \"Cutoff\"\n.*ok    step: click at 262,24\n.*ok    step: set Mod 3 Destination to 0[.]71; 600,85 390x100: [1-9][0-9]* pixel[(]s[)] changed\n.*ok    step: set Mod 3 Destination to 0[.]64; 600,85 390x100: [1-9][0-9]* pixel[(]s[)] changed\n.*result: passed"
  "GUI Size=0;__SKIN__=Dark"
  editor ${TESSARY_BUNDLE_DIR} --png ${out}/road-modulation-host.png --size 1000x640
  --drag 623,152,0,100 --set "Mod 3 Amount=0.75" --set "Mod 3 Source=0.0909"
  --set "Mod 3 Destination=0.642857" --changes 590,120,70,70 --set "Mod 3 Source=0" --changes 590,120,70,70
  --set "Mod 3 Source=0.0909" --changes 590,120,70,70 --host-text "Mod 3 Destination=Cutoff"
  --click 262,24 --set "Mod 3 Destination=0.714286" --changes 600,85,390,100
  --set "Mod 3 Destination=0.642857" --changes 600,85,390,100)

# Macro: with the cutoff lowered by a drag, a click on macro 1's name (40,600) makes it the edited
# macro and starts assign mode, in which every knob that a macro may drive shows whether it is
# assigned; a click on the cutoff knob (623,152) and one on the resonance knob (679,152) map them onto
# macro 1 (the default preset "Init" maps the cutoff already, falling from its own value: the click
# keeps it; the resonance rises); a second click on the name ends assign mode. A drag up macro 1's
# knob (40,570) is one gesture of macro 1 ("Brightness") that the host records, with no gesture of
# its targets inside it: the host automates the macro, and both targets follow it in the editor and
# in the engine, as a new instance restored from the state shows and plays. Such a restored
# instance, given macro 1 by the host, moves both from their own values at 0, the cutoff down and the
# resonance to its top at 1.
velmora_host_editor_test(road.macro
  "ok    step: drag on Cutoff: begin 1, perform [1-9][0-9]*, end 1, in order\n.*ok    step: click at 40,600\n.*ok    step: click at 679,152\n.*ok    step: look at 10,545 230x75: matches[^\n]*\n.*ok    step: look at 590,120 300x70: matches[^\n]*\n.*ok    step: drag on Brightness: begin 1, perform [1-9][0-9]*, end 1, in order\n.*ok    step: the host shows Brightness = \"24 %\"\n.*ok    step: look at 10,545 230x75: matches[^\n]*\n.*ok    step: look at 590,120 300x70: matches[^\n]*\n.*ok    step: engine follows the state, restored Brightness = 24 %, Cutoff = 493 Hz, Resonance = 24 %: the note, heard at its pitch, matches[^\n]*\n.*ok    step: a new instance restored from the state, given Brightness = 1[.]00 by the host, shows Cutoff = \"25 Hz\", Resonance = \"100 %\"\n.*ok    step: a new instance restored from the state, given Brightness = 0[.]00 by the host, shows Cutoff = \"1[.]26 kHz\", Resonance = \"0 %\"\n.*result: passed"
  "GUI Size=0;__SKIN__=Dark"
  editor ${TESSARY_BUNDLE_DIR} --png ${out}/road-macro.png --size 1000x640
  --drag 623,152,0,100 --click 40,600 --click 623,152 --click 679,152 --hover 500,620
  --look 10,545,230,75,${pictures}/editor-macro-assign-panel-100.png
  --look 590,120,300,70,${pictures}/editor-macro-assign-knobs-100.png --click 40,600
  --drag 40,570,0,-60 --host-text "Brightness=24 %" --hover 500,620
  --look 10,545,230,75,${pictures}/editor-macro-moved-panel-100.png
  --look 590,120,300,70,${pictures}/editor-macro-moved-knobs-100.png
  --engine-restored "Brightness,Cutoff,Resonance"
  --restored-set "Brightness=1,Cutoff=25 Hz,Resonance=100 %"
  --restored-set "Brightness=0,Cutoff=1.26 kHz,Resonance=0 %")
