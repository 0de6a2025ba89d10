#pragma once

// A small INI reader/writer: UTF-8, section and key names kept exactly as written (Chinese included).
//
// Reading rules:
// - a missing file, section or key reads as empty text; reading never creates anything;
// - a UTF-8 byte order mark is skipped, lines may end in LF or CRLF;
// - section and key names compare without regard to case, like the platform's profile functions;
// - when a section or key occurs more than once, the FIRST occurrence in file order wins
//   (for reading and for the line a write replaces);
// - lines starting with ';' or '#' are comments; lines that are neither section, key nor comment
//   (junk, keys before the first section) are ignored by reads and kept by writes;
// - names and values are trimmed; a value wrapped in double quotes loses one pair of them, which is
//   how a value with surrounding blanks is written;
// - a file larger than MaxIniFileSize is not read (empty text) and not rewritten (write fails), and no
//   write makes the file larger than that. The program's own file holds a few kilobytes; the bound keeps
//   a damaged or hostile file (a flood of line ends, say) from costing memory and time at every read.

#include <QString>

inline constexpr qint64 MaxIniFileSize = 1024 * 1024;

QString ReadIniValue(const QString& path, const QString& section, const QString& key);

// Replaces the first occurrence of the key, or appends it to the end of the first section of that name,
// or appends the section at the end of the file. Every other line is kept byte for byte, in order.
// Creates the folder and the file when missing. The file is replaced atomically, so a failed or
// interrupted write leaves the old file as it was. False when it cannot write, or when a name or the
// value would break the file's structure (line breaks, "]" in a section name, "=" in a key, …).
bool WriteIniValue(const QString& path, const QString& section, const QString& key, const QString& value);
