#pragma once
// What start-up restores from the program directory and shut-down writes back. The window
// runs these at the steps of its start-up and shut-down sequences (splash, layout, showing).

#include "window_model/context.h"

namespace caption {

// The first line of SoFtwareName.TXT when present, else the built-in title.
QString windowTitleFrom(const SaveFiles& files);

// Start-up, before the main window shows (the splash window `Form2` is visible, so selecting
// the port writes COM.TXT and the label without opening the port): the title, the clearing of
// the run's texts, the mode-0 draft or the welcome text, savefiles, the device list, COM.TXT,
// BTL.TXT (each created with its default when missing or unreadable), KjSelect.txt.
void restoreSettings(Context& ctx);

// The address-mode option from Gb_Dl_Dz.txt ("按广播" when missing or unreadable), with its
// click handling (part of `RefreshMainWindow`).
void restoreAddressMode(Context& ctx);

// The send mode end_fs_mode.txt holds (0 when missing or not 0..6).
int savedSendMode(Context& ctx);
// The send mode from end_fs_mode.txt (0 when missing or not 0..6), with the send-mode switch.
void restoreSendMode(Context& ctx);

// The last start-up step: with a port selected, open and close it once on the line; a failure
// is reported.
Task<void> testSavedPort(Context& ctx);

// `SaveTextDrafts`: the draft of each text mode sent in during this run; for the static modes
// also their layout file, from the row as it shows now.
void SaveTextDrafts(Context& ctx);

// Shut-down: jz_pic_cs.txt and jz_char_cs.txt, end_fs_mode.txt, the drafts, pic_char.txt (also
// when empty).
void saveAtShutdown(Context& ctx);

// The welcome text of a first start.
QString welcomeText();

}  // namespace caption
