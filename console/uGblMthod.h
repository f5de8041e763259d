#pragma once
// Text routines of the router console and the parsers that pull values out of the router's
// replies ("sh sys", "sh user=", "sh file", "sh load", "sh flash"). Pure functions: no state,
// no windows, nothing sent. Positions are 1-based, as in platform/Text.h.

#include <string>
#include <string_view>

class TGlobalMethod {
public:
    // Every line end of a whole text made CR LF: CR LF, CR CR LF, a lone CR, a lone LF and LF CR
    // are each one line end (LineEnds says which). The console channel uses LineEnds itself, so
    // that a line end cut between two chunks stays one. Linear in the input.
    static std::string NormalizeLineEnds(std::string_view text);

    // Position of sub in text searching from position from; 0 when absent or from is past the end.
    // A from below 1 searches from the start.
    static int PosFrom(std::string_view sub, std::string_view text, int from);

    // A dotted IPv4 address of four decimal parts 0..255 (leading zeros allowed), not all zero.
    static bool IsValidIPAddress(std::string_view text);

    // Names of old firmware files (a name holding ".rez", ".paz", ".pat", ".hlp" or ".rsc" in any
    // case) in a file listing under its "Filename" heading (none without it), lower-cased, each
    // followed by CR LF. ".rez" names are left out for a patch-only package (releaseFile empty,
    // patchFile set), which keeps the installed release. A name ends at the first byte of code
    // 0x20 or lower (blank, tab, CR or any control byte), not only at a blank, and a line
    // starting with such a byte names nothing.
    static std::string ParseFileList(std::string_view listing, std::string_view releaseFile,
                                     std::string_view patchFile);

    // Whether the named user's record in a "sh user=" reply shows the "Sec Off" privilege.
    static bool HasSecOffPrivilege(std::string_view reply, std::string_view userName);

    // A field of a "sh sys" reply: key "version", "patch", "product" or "memory"; empty text for
    // any other key or when the field cannot be found. "product" is the third blank-separated
    // word of the text's fourth line; only blanks (0x20) separate the words there, so a tab
    // stays part of the word after it.
    static std::string GetSystemValue(std::string_view text, std::string_view key);

    // The rest of the "Status" line of a "sh load" reply, after its first ". ".
    static std::string GetLoadStatus(std::string_view text);

    // The size of fileName in a "sh file" listing: the first word after "flash" on its line.
    // Any byte of code 0x20 or lower (blank, tab, CR, LF, control bytes) before the size is
    // skipped and any such byte after it ends it; without one after it the result is empty,
    // since the number may still be arriving.
    static std::string GetFlashFileSize(std::string_view fileName, std::string_view listing);

    // The value of a dotted-leader line of a "sh flash" reply: what follows the line's last ".".
    static std::string GetFlashInfoValue(std::string_view text, std::string_view key);

    // -1, 0 or 1 as version a is lower than, equal to or higher than b. Versions are up to three
    // dot-separated decimal numbers (blanks around a number ignored); x.y counts as x.0.y and z as 0.0.z.
    // When either text has a part that is empty or not a number no order exists: the result is then -1, so
    // that a caller asking "is the package older than the router's firmware?" asks the operator rather than
    // silently going on.
    static int CompareVersion(std::string_view a, std::string_view b);
};
