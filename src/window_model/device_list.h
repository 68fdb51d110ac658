#pragma once
// The device address list `ListView1` with its editing row (`Text8(0)` code, `Text8(1)`
// description), its two files and the address-mode options. Each operator event of the list
// panel is one function here; the window calls it and then shows the Station's new values.
//
// Files: `data.txt` in the program directory (two GBK lines per row, code then description,
// each ended by CR LF); `savefiles/Lv1Checked.TXT` (one "1"/"0" per row, no line end);
// `savefiles/Gb_Dl_Dz.TXT` (the chosen option 0..2). Whenever the list is rewritten the flag
// file is rewritten with it, so the positional flags always match the rows on disk.

#include <QList>
#include <QString>

#include "window_model/context.h"

namespace caption {

// A row's code: one to three decimal digits, value 0..254. Codes are unique as exact text
// ("7" and "007" are two codes).
bool isDeviceCode(const QString& code);

// The caption of `Frame13` after loading, after adding or deleting, after modifying (n rows).
QString loadedCaption(qsizetype n);    // "设备地址队列 -- 共有" n "条设备地址记录"
QString addedCaption(qsizetype n);     // "设备地址队列 -- 共有" n "条记录"
QString modifiedCaption(qsizetype n);  // "共有" n "条记录"

// The text of `data.txt` for `rows`: code CR LF description CR LF per row (a line break inside
// a description is written as a blank, so it cannot shift the rows after it).
QString deviceListFileText(const QList<DeviceRow>& rows);

// Rows from the text of `data.txt` and the first line of `Lv1Checked.TXT`. Lines pair up as
// code and description; an odd last line is a code with an empty description. A pair whose
// code is not `isDeviceCode` or repeats an earlier code is skipped; the others are kept in
// order. The flag of the k-th pair of the file (from 0) is character k of `flags` ("1":
// checked), so a skipped pair does not shift the flags of the rows after it.
QList<DeviceRow> parseDeviceList(const QString& dataText, const QString& flags);

// Loading at start: replaces the list (no row selected) with the rows of `data.txt` and their
// check flags, and sets the loaded caption. No `data.txt` (or one that cannot be opened):
// empty list, caption unchanged, flags not read. Only the first 4 MiB of a larger file are
// read (whole lines).
void loadDeviceList(Context& ctx);

// `SaveDeviceList`: rewrites `data.txt` from the list; false when it could not be written
// (the old file then stays whole).
bool SaveDeviceList(Context& ctx);
// `CheckedFlagsText`: one "1" or "0" per row in order; empty for an empty list.
QString CheckedFlagsText(const QList<DeviceRow>& rows);
// `SaveCheckedFlags`: writes `CheckedFlagsText` whole to `Lv1Checked.TXT`, also when empty.
bool SaveCheckedFlags(Context& ctx);

// `PD_ADD`: true when `code` is used by another row (when `modifying`, the selected row does
// not count). Then "地址码已存在，不能重复！" is shown and the clashing row becomes selected.
bool PD_ADD(Context& ctx, const QString& code, bool modifying);

// "添加": checks `Text8(0)` (cut to 3 characters first) and appends an unchecked row with the
// description of `Text8(1)` (more than 33 characters: cut to 30). True when a row was added.
bool addDevice(Context& ctx);
// "修改": the selected row takes the code and the description (cut to 60); its check box
// stays. With no row selected nothing happens (false).
bool modifyDevice(Context& ctx);
// Right button released over the list: asks before removing the selected row; with no row
// selected nothing happens. True when a row was removed; no row is selected afterwards.
bool deleteDevice(Context& ctx);

// A click on row `index` (from 0): it becomes the selected row and its code and description
// go into `Text8(0)` and `Text8(1)`. An index outside the list changes nothing.
void selectRow(Context& ctx, int index);
// The check box of row `index` changed to `checked`: `Lv1Checked.TXT` is rewritten.
void toggleCheck(Context& ctx, int index, bool checked);

// A click on the address-mode option `index` 0..2 ("按广播", "按指定地址", "按地址队列"):
// selects it, writes it to `Gb_Dl_Dz.TXT`, and clears and hides `Check1` for broadcast or
// ticks and shows it otherwise. Another index is ignored.
void chooseAddressMode(Context& ctx, int index);

}  // namespace caption
