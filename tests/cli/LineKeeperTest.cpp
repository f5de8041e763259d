// The front end's lines never cut a router line, whatever pieces the router's text comes in and
// wherever a box, a step marker or a transfer line falls between them.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "app/cli/LineKeeper.h"

namespace {

const std::string kRouterText =
    "Manager > sh flash\n"
    "Flash: 4096 KB free\n"
    "Manager > load file=vx5-240.rez server=127.0.0.1 dest=flash\n"
    "Info (1030): Loading vx5-240.rez\n"
    "Manager > ";
const std::string kTransfer = "[transfer] vx5-240.rez  25% 1536/6144 bytes 12.0 KiB/s";
const std::string kBox = "[question] インストール完了\n[question]   再起動しますか？\n";

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// What a terminal shows: CR goes back to the row's start, ESC [ K clears the rest of the row.
std::vector<std::string> Screen(const std::string& bytes) {
    std::vector<std::string> rows(1);
    std::size_t col = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\n') {
            rows.emplace_back();
            col = 0;
        } else if (c == '\r') {
            col = 0;
        } else if (bytes.compare(i, 3, "\033[K") == 0) {
            rows.back().resize(col);
            i += 2;
        } else {
            std::string& row = rows.back();
            if (col < row.size()) row[col] = c; else row += c;
            ++col;
        }
    }
    return rows;
}

bool Has(const std::vector<std::string>& lines, const std::string& line) {
    for (const std::string& l : lines)
        if (l == line) return true;
    return false;
}

// Every whole line of the router's text, and every line of ours, stands as a line of its own.
void ExpectWhole(const std::vector<std::string>& shown, const std::vector<std::string>& ours,
                 const std::string& where) {
    const std::vector<std::string> routerLines = Lines(kRouterText.substr(0, kRouterText.rfind('\n') + 1));
    for (const std::string& l : routerLines) EXPECT_TRUE(Has(shown, l)) << where << ": router line cut: " << l;
    for (const std::string& l : ours) EXPECT_TRUE(Has(shown, l)) << where << ": our line cut: " << l;
    // Nothing but whole lines: each line shown is a router line (or the prompt, or a start of a
    // router line that our line ended and that was printed again after it) or one of ours.
    for (const std::string& l : shown) {
        if (l.empty() || Has(ours, l) || Has(routerLines, l)) continue;
        EXPECT_EQ(kRouterText.find(l), kRouterText.rfind('\n', kRouterText.find(l)) + 1)
            << where << ": a line that is neither ours nor a router line's start: " << l;
    }
}

struct Case {
    const char* name;
    bool terminal;
    bool box;  // a box (shown at once) rather than a transfer line
};

TEST(LineKeeper, NoLineIsCutAtAnyByteOfTheRoutersText) {
    const Case cases[] = {{"transfer line, no terminal", false, false},
                          {"transfer line, terminal", true, false},
                          {"box, no terminal", false, true},
                          {"box, terminal", true, true}};
    for (const Case& c : cases) {
        for (std::size_t cut = 0; cut <= kRouterText.size(); ++cut) {
            std::string out;
            LineKeeper keeper([&out](const std::string& s) { out += s; }, c.terminal);
            keeper.Router(kRouterText.substr(0, cut));
            std::vector<std::string> ours;
            if (c.box) {
                keeper.Now(kBox);
                ours = Lines(kBox);
            } else {
                keeper.Progress(kTransfer, false);
                keeper.Progress(kTransfer + " done", true);
                ours = {kTransfer + " done"};
                if (!c.terminal) ours.push_back(kTransfer);
            }
            keeper.Router(kRouterText.substr(cut));
            keeper.Flush();
            const std::string where = std::string(c.name) + ", cut at " + std::to_string(cut);
            ExpectWhole(c.terminal ? Screen(out) : Lines(out), ours, where);
            if (!c.terminal) {
                EXPECT_EQ(out.find('\r'), std::string::npos) << where;
            }
        }
    }
}

TEST(LineKeeper, RouterTextInOneByteChunksComesOutAsIs) {
    std::string out;
    LineKeeper keeper([&out](const std::string& s) { out += s; }, false);
    for (char ch : kRouterText) keeper.Router(std::string(1, ch));
    keeper.Flush();
    EXPECT_EQ(out, kRouterText);
}

TEST(LineKeeper, ATransferLineWaitsForTheRoutersLineEndAndComesBeforeItsNextLine) {
    std::string out;
    LineKeeper keeper([&out](const std::string& s) { out += s; }, false);
    keeper.Router("Manager > loa");
    keeper.Progress("[transfer] a.rez   0%", false);
    keeper.Router("d file=a.rez server=127.0.0.1 dest=flash\nInfo");
    keeper.Router(": done\n");
    EXPECT_EQ(out, "Manager > load file=a.rez server=127.0.0.1 dest=flash\n[transfer] a.rez   0%\nInfo: done\n");
}

TEST(LineKeeper, ABoxInARouterLineEndsItAndTheLineComesAgainWholeAfterTheBox) {
    std::string out;
    LineKeeper keeper([&out](const std::string& s) { out += s; }, false);
    keeper.Router("Manager > ");
    keeper.Now("[info] a box\n");
    keeper.Router("sh flash\n");
    EXPECT_EQ(out, "Manager > \n[info] a box\nManager > sh flash\n");
}

TEST(LineKeeper, HeldTransferLinesAreWrittenAtTheEnd) {
    std::string out;
    LineKeeper keeper([&out](const std::string& s) { out += s; }, false);
    keeper.Router("Manager > ");
    keeper.Progress("[transfer] a.rez 100%", true);
    keeper.Flush();
    EXPECT_EQ(out, "Manager > \n[transfer] a.rez 100%\n");
}

}  // namespace
