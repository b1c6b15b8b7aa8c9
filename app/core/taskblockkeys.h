// The keys of the task block's lines: one table, read by the block's writer and its readers.

#pragma once

// Each key stands here as the readers match it: upper case, after a line's
// key was upper-cased and its blanks removed. The block is written with the
// keys in lower case (`writtenKey`). The check-file reader (which tells a
// block's stray line by its key), the format's count line
// (`checkfile::blockCountLine`, `countText`), the block's check
// (`taskblock::blockDamage`) and the task's reader and writer (`cTask`) take
// their keys from here.

#include <QString>

namespace blockkey {

inline constexpr char files[] = "FILES"; // the count of entries, the block's first line
inline constexpr char created[] = "CREATED";
inline constexpr char changed[] = "CHANGED";
inline constexpr char name[] = "NAME";
inline constexpr char description[] = "DESCRIPTION";
inline constexpr char update[] = "UPDATE";
inline constexpr char startTime[] = "START_TIME";
inline constexpr char saveEvents[] = "SAVE_EVENTS";
inline constexpr char messages[] = "MESSAGES";
inline constexpr char location[] = "LOCATION"; // one line per location
inline constexpr char exception[] = "EXCEPTION"; // one line per exception

// Every key, in the order the block is written.
inline constexpr const char *all[] = {files,     created,    changed,  name,     description, update,
                                      startTime, saveEvents, messages, location, exception};

// The key as the block writes it.
inline QString writtenKey(const char *key)
{
    return QString::fromLatin1(key).toLower();
}

} // namespace blockkey
