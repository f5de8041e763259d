#pragma once
// Makes the line ends of the router's output uniform, chunk after chunk: every line end becomes
// CR LF, and the text comes out the same however the output was cut into chunks.
//
// What counts as one line end:
//   CR LF, and any run of CRs right before an LF (CR CR LF: a console that translates its line
//   ends once too often);
//   a lone CR (each CR of a run that no LF follows is a line end of its own);
//   a lone LF, and LF CR.
// A line end is given out as soon as it is certain. Only the second and later CRs of a run are
// held back until the next byte shows whether an LF ends the run, so a chunk that stops inside
// a CR CR LF never brings an extra empty line.

#include <string>
#include <string_view>

class ReceivedLineEnds {
public:
    // The text of the next chunk with CR LF line ends.
    std::string Next(std::string_view chunk);
    // The CRs still held back, as line ends (the output has ended).
    std::string Flush();
    // A new connection: nothing of the old one is held or continued.
    void Reset();

private:
    enum class After { Text, Cr, Lf };
    After after_ = After::Text;
    int heldCrs_ = 0;  // CRs of the current run after its first, each a line end unless an LF follows
};
