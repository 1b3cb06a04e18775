// Optional conversations between a host and an add-on through the settings
// message. Each is opt-in: an add-on answers only when the host's message
// holds the request field, so a host that never asks sees the add-ons' plain
// behaviour (GetConfigMessage leaves a message without the request untouched,
// Identify adds nothing to one without it).
#ifndef _TRANSLATOR_EXTENSIONS_H
#define _TRANSLATOR_EXTENSIONS_H

// Settings vocabulary. A host puts the bool B_TRANSLATOR_EXT_DESCRIBE (true)
// into the message it hands to GetConfigMessage; the add-on then adds:
//   "settings:keys"   string, one item per settings-message key it reads
//   "KEY:type"        int32, the field type the key expects (B_INT32_TYPE, ...)
//   "KEY:names"       string items for an enumerated int32 key: item i is the
//                     name of value i ("websafe", "greyscale", ...)
//   "KEY:range"       int32, two items: the lowest and highest meaningful value
//   "KEY:unit"        string, for an int32 key that counts something a host
//                     may write with a unit's suffixes: "bytes" (a size,
//                     which a host reads with K and M for x1024)
//   "KEY:default"     the default value, in the key's own type
//   "KEY:help"        string, one short line for a host's --help
//   "KEY:current"     the value in effect, in the key's own type, added only
//                     where the add-on's saved settings (what its panel
//                     saved) make it differ from the default
#define B_TRANSLATOR_EXT_DESCRIBE "settings:describe"
// The answer's list of keys, and the endings of the fields named after each
// key ("palette" + B_TRANSLATOR_EXT_KEY_NAMES is "palette:names").
#define B_TRANSLATOR_EXT_SETTINGS_KEYS "settings:keys"
#define B_TRANSLATOR_EXT_KEY_TYPE ":type"
#define B_TRANSLATOR_EXT_KEY_NAMES ":names"
#define B_TRANSLATOR_EXT_KEY_RANGE ":range"
#define B_TRANSLATOR_EXT_KEY_DEFAULT ":default"
#define B_TRANSLATOR_EXT_KEY_CURRENT ":current"
#define B_TRANSLATOR_EXT_KEY_HELP ":help"
#define B_TRANSLATOR_EXT_KEY_UNIT ":unit"
#define B_TRANSLATOR_EXT_UNIT_BYTES "bytes"

// Identification details. A host puts the bool B_TRANSLATOR_EXT_DETAILS
// (true) into the message it hands to Identify; an add-on that accepts the
// stream may then add what it learns cheaply (those it cannot tell it omits).
#define B_TRANSLATOR_EXT_DETAILS "details:wanted"
// int32, pixels of the canvas
#define B_TRANSLATOR_EXT_DETAIL_WIDTH "details:width"
#define B_TRANSLATOR_EXT_DETAIL_HEIGHT "details:height"
// int32, images or frames
#define B_TRANSLATOR_EXT_DETAIL_FRAMES "details:frames"
// int32, entries of the colour table(s) or colours defined
#define B_TRANSLATOR_EXT_DETAIL_COLORS "details:colors"
// bool
#define B_TRANSLATOR_EXT_DETAIL_TRANSPARENT "details:transparent"
// bool
#define B_TRANSLATOR_EXT_DETAIL_INTERLACED "details:interlaced"
// int32, animation loop count (0 forever)
#define B_TRANSLATOR_EXT_DETAIL_LOOP "details:loop"
// int64, total duration in milliseconds
#define B_TRANSLATOR_EXT_DETAIL_DURATION "details:duration"
// int32 (XPM)
#define B_TRANSLATOR_EXT_DETAIL_CHARS_PER_PIXEL "details:chars-per-pixel"
// string (PNG: "palette", "grey", "grey+alpha", "rgb", "rgba")
#define B_TRANSLATOR_EXT_DETAIL_COLOR_TYPE "details:color-type"
// int32
#define B_TRANSLATOR_EXT_DETAIL_BIT_DEPTH "details:bit-depth"
// string (XPM: the first colour name the add-on does not know, read as
// opaque black)
#define B_TRANSLATOR_EXT_DETAIL_UNKNOWN_COLOR "details:unknown-color"
// int32, colour components stored (JPEG: 1 grey, 3 YCbCr or RGB, 4 CMYK or
// YCCK)
#define B_TRANSLATOR_EXT_DETAIL_COMPONENTS "details:components"
// string, chroma subsampling (JPEG: "4:2:0", "4:4:4", ... or each
// component's factors, "2x2,1x1,1x1,2x2")
#define B_TRANSLATOR_EXT_DETAIL_SUBSAMPLING "details:subsampling"
// bool (JPEG: progressive scans)
#define B_TRANSLATOR_EXT_DETAIL_PROGRESSIVE "details:progressive"
// int32, the EXIF orientation as stored, 1 (upright) to 8
#define B_TRANSLATOR_EXT_DETAIL_ORIENTATION "details:orientation"

// Why a translation failed, in words. A host puts the bool
// B_TRANSLATOR_EXT_PROBLEM_WANTED (true) into the message it hands to
// Translate; an add-on that fails for a reason its status alone cannot tell
// (a library it opens at run time is missing, say) may then add
// B_TRANSLATOR_EXT_PROBLEM, a string of one short line a host can show
// beside the status. Handed to GetConfigMessage, the same request asks
// about the add-on's own settings: an add-on whose last save of them failed
// (its settings directory missing, say) adds B_TRANSLATOR_EXT_PROBLEM saying
// so, naming the directory or file; one that saved or saves nothing adds
// nothing. The settings stay in effect in memory either way.
#define B_TRANSLATOR_EXT_PROBLEM_WANTED "problem:wanted"
#define B_TRANSLATOR_EXT_PROBLEM "problem:text"

// Warnings. A host puts the bool B_TRANSLATOR_EXT_WARNINGS_WANTED (true)
// into the message it hands to Translate; an add-on that goes on past
// something it could not read as written (a colour name it does not know,
// say) may then add B_TRANSLATOR_EXT_WARNING, string items of one short line
// each, which a host can show beside the input's name. They are added
// whether the translation then succeeds or fails.
#define B_TRANSLATOR_EXT_WARNINGS_WANTED "warnings:wanted"
#define B_TRANSLATOR_EXT_WARNING "warnings:text"
// Asked for in the same way, an add-on may add B_TRANSLATOR_EXT_NOTE,
// string items of one short line each that tell what it chose where a
// setting left it a choice (the lossy level a size target led to, say): no
// warning, but what a host shows when asked to be verbose.
#define B_TRANSLATOR_EXT_NOTE "notes:text"
// An add-on that made its output of data that ended early or was damaged
// in places (a JPEG file cut short, say) may also add the bool
// B_TRANSLATOR_EXT_INCOMPLETE (true): the output is what could be read, and
// a host that keeps it should still end with a failing status.
#define B_TRANSLATOR_EXT_INCOMPLETE "warnings:incomplete"

// A host whose destination is thrown away when Translate fails (a
// temporary file renamed into place only on success) puts the bool
// B_TRANSLATOR_EXT_DISCARDED_ON_FAILURE (true) into the message. An add-on
// that otherwise reads its source twice so as to write nothing on a failure
// may then write in one reading: the GIF add-on writes a 'kmed' stream to a
// destination that can seek as it decodes, and fills in its frame count at
// the end. The status and, on success, the bytes are the same either way;
// on a failure the destination holds what came before it.
#define B_TRANSLATOR_EXT_DISCARDED_ON_FAILURE "output:discarded-on-failure"

// Composed animation frames. A host puts the bool B_TRANSLATOR_EXT_COMPOSED
// (true) into the message it hands to Translate for an animated bitmap
// stream ('kmed'):
//   - reading an animation into 'kmed', the add-on writes every frame as the
//     whole logical screen as a viewer shows it (disposal applied,
//     transparent pixels alpha 0) instead of each image's own rectangle, and
//     adds per frame, one item each, in frame order:
//       "frames:delay"        int32, the frame's own delay, hundredths of a second
//       "frames:disposal"     int32, the disposal method as stored (0 ... 7)
//       "frames:left", "frames:top", "frames:width", "frames:height"
//                             int32, the image's rectangle on the screen
//       "frames:transparent"  int32, the transparent index, -1 for none
//     and once "frames:loop", int32: the loop count (0 forever), -1 when the
//     file has no loop block;
//   - writing an animation from 'kmed', the add-on takes each frame as a
//     whole picture (its transparent pixels show nothing) rather than as an
//     image painted over the frames before it.
#define B_TRANSLATOR_EXT_COMPOSED "kmed:composed"
#define B_TRANSLATOR_EXT_FRAME_DELAY "frames:delay"
#define B_TRANSLATOR_EXT_FRAME_DISPOSAL "frames:disposal"
#define B_TRANSLATOR_EXT_FRAME_LEFT "frames:left"
#define B_TRANSLATOR_EXT_FRAME_TOP "frames:top"
#define B_TRANSLATOR_EXT_FRAME_WIDTH "frames:width"
#define B_TRANSLATOR_EXT_FRAME_HEIGHT "frames:height"
#define B_TRANSLATOR_EXT_FRAME_TRANSPARENT "frames:transparent"
#define B_TRANSLATOR_EXT_LOOP "frames:loop"

// Thread budget. A host puts the int32 B_TRANSLATOR_EXT_THREADS into the
// message it hands to Translate: the most threads the translation may keep
// busy at once, the calling thread included (1, as any value below it: no
// thread besides it). An
// add-on whose libraries start threads of their own (the GIF add-on's
// libimagequant, through OpenMP) holds them to it for that call, and runs
// fewer where more would not be quicker. Without the field the libraries
// choose for themselves (OpenMP: one thread for each core the process may
// use). OpenMP's waiting threads spin between parallel parts unless its
// environment says otherwise: a host that gives more than 1 sets
// OMP_WAIT_POLICY=PASSIVE before the library loads (transkit does, first
// thing in main).
#define B_TRANSLATOR_EXT_THREADS "threads:max"

#endif
