// The fleet file: columns in any order, rows checked before anything starts, each fault told
// with the file, the line and the field; and what the fleet ends with (summary, status, report).

#include <gtest/gtest.h>

#include "app/cli/FleetFile.h"
#include "app/cli/FleetSummary.h"

namespace {

// Stands for a command line that gives the rows their fallbacks. Fields not set here, such as
// user, baud and order, keep the CliOptions defaults, which the tests below also read back.
CliOptions Defaults() {
    CliOptions o;
    o.package = "pkg.ini";
    o.passwordEnv = "FLEET_PW";
    o.answer = AnswerPolicy::Yes;
    o.restart = AnswerPolicy::No;
    o.fleet = "routers.csv";
    return o;
}

TEST(FleetFile, ColumnsInAnyOrderWithRowsTakingTheCommandLinesOptionsAsDefaults) {
    // The text mixes what a spreadsheet export may hold: a byte order mark, a comment before the
    // header, blanks around a column name, both kinds of line end, a blank row and a quoted comma.
    // The order column is absent, which is allowed; address is the one that must be there.
    const std::string text =
        "\xEF\xBB\xBF# site A, exported from the sheet\r\n"
        "label , serial,address,baud,password_env,package,telnet_port,user,parity,flow,stop_bits,data_bits\r\n"
        "\r\n"
        "core-1,,192.168.1.1,,,,2323,,,,,\r\n"
        "  # spare, not installed\n"
        "\"edge, north\",/dev/ttyUSB0,192.168.1.2,115200,EDGE_PW,other.ini,,admin,even,xon-rts,2,7\n";
    // Every physical line counts towards a row's number: comment 1, header 2, blank 3, core-1 on
    // 4, comment 5, edge on 6.
    const FleetParse p = ParseFleetFile(text, "routers.csv", Defaults());
    ASSERT_EQ(p.error, "");
    ASSERT_EQ(p.routers.size(), 2u);

    const FleetRouter& core = p.routers[0];
    EXPECT_EQ(core.line, 4);
    EXPECT_EQ(core.Name(), "core-1");
    EXPECT_EQ(core.options.address, "192.168.1.1");
    EXPECT_EQ(core.options.package, "pkg.ini");
    EXPECT_EQ(core.passwordEnv, "FLEET_PW");
    EXPECT_EQ(core.options.telnetPort, 2323);
    EXPECT_FALSE(core.options.serialPort);
    EXPECT_EQ(core.options.user, "manager");
    EXPECT_EQ(core.options.baud, 9600);

    const FleetRouter& edge = p.routers[1];
    EXPECT_EQ(edge.line, 6);
    EXPECT_EQ(edge.label, "edge, north");
    EXPECT_EQ(edge.options.serialPort, "/dev/ttyUSB0");
    EXPECT_EQ(edge.options.baud, 115200);
    EXPECT_EQ(edge.passwordEnv, "EDGE_PW");
    EXPECT_EQ(edge.options.package, "other.ini");
    EXPECT_EQ(edge.options.user, "admin");
    EXPECT_EQ(edge.options.parity, "even");
    EXPECT_EQ(edge.options.flow, "xon-rts");
    EXPECT_EQ(edge.options.stopBits, "2");
    EXPECT_EQ(edge.options.dataBits, 7);
    EXPECT_FALSE(edge.options.telnetPort);
}

TEST(FleetFile, ARowsOrderReplacesTheCommandLines) {
    // The second row ends in a comma, so it has the two fields the header asks for, with the order
    // one blank. It falls back to Auto; the first row's delete-first does not carry over.
    const FleetParse p = ParseFleetFile("address,order\n10.0.0.1,delete-first\n10.0.0.2,\n", "f.csv", Defaults());
    ASSERT_EQ(p.error, "");
    EXPECT_EQ(p.routers[0].options.order, OrderChoice::DeleteFirst);
    EXPECT_EQ(p.routers[1].options.order, OrderChoice::Auto);
}

TEST(FleetFile, AnAddressAloneIsARouterNamedByItsAddress) {
    // No newline ends the text, and the last row still has to be read. Without a label, Name()
    // falls back to the address.
    const FleetParse p = ParseFleetFile("address\n10.0.0.1\n10.0.0.2", "f.csv", Defaults());
    ASSERT_EQ(p.error, "");
    ASSERT_EQ(p.routers.size(), 2u);
    EXPECT_EQ(p.routers[1].Name(), "10.0.0.2");
    EXPECT_EQ(p.routers[1].line, 3);
}

struct BadFile {
    const char* text;
    const char* error;
};

class FleetFileRefused : public ::testing::TestWithParam<BadFile> {};

// A faulty file yields one message and no routers, even when earlier rows are good, so a caller
// can't start on part of the list.
TEST_P(FleetFileRefused, TheFirstFaultIsToldWithFileLineAndField) {
    CliOptions defaults = Defaults();
    const FleetParse p = ParseFleetFile(GetParam().text, "site.csv", defaults);
    EXPECT_EQ(p.error, GetParam().error);
    EXPECT_TRUE(p.routers.empty());
}

// The messages carry the line of the fault and, where one column is to blame, its name. A header
// with no row after it is told at the line where the first row would stand. In the field "u""" the
// doubled quote is a literal one, the next closes the field, and the x after the blank is the
// fault, so user is blamed and not label; the blank after "r1" is allowed. Address, serial port
// and label must each be unique in the file, the label because it names a log folder.
INSTANTIATE_TEST_SUITE_P(
    Cases, FleetFileRefused,
    ::testing::Values(
        BadFile{"", "site.csv:1: no header row (address, label, ...)"},
        BadFile{"# nothing\naddress,label\n", "site.csv:3: no router is listed"},
        BadFile{"label,user\nx,y\n", "site.csv:1: address: the header row has no address column"},
        BadFile{"address,colour\n", "site.csv:1: colour: no such column; the columns are address, label, user, "
                                    "password_env, package, serial, baud, data_bits, parity, stop_bits, flow, "
                                    "telnet_port, order"},
        BadFile{"address,label,address\n", "site.csv:1: address: the column is named twice"},
        BadFile{"address,label\n10.0.0.1\n", "site.csv:2: 1 fields, the header row has 2"},
        BadFile{"address,label\n10.0.0.1,\"open\n", "site.csv:2: label: a quoted field is not closed"},
        BadFile{"address,label,user\n10.0.0.1,\"r1\"x,\n", "site.csv:2: label: text after the closing quote"},
        BadFile{"address,label,user\n10.0.0.1,\"r1\" , \"u\"\"\" x\n", "site.csv:2: user: text after the closing quote"},
        BadFile{"address\n10.0.0.1\n\n10.0.0.256\n",
                "site.csv:4: address: not an IPv4 address or host name: \"10.0.0.256\""},
        BadFile{"address,label\n,a\n", "site.csv:2: address: every router needs its IPv4 address"},
        BadFile{"address,baud\n10.0.0.1,9601\n",
                "site.csv:2: baud: one of the serial settings window's speeds (110 ... 256000), not \"9601\""},
        BadFile{"address,parity\n10.0.0.1,evn\n", "site.csv:2: parity: one of none|odd|even|mark|space, not \"evn\""},
        BadFile{"address,order\n10.0.0.1,first\n",
                "site.csv:2: order: auto, transfer-first or delete-first, not \"first\""},
        BadFile{"address,telnet_port\n10.0.0.1,0\n",
                "site.csv:2: telnet_port: a port number from 1 to 65535, not \"0\""},
        BadFile{"address,label\n10.0.0.1,../up\n", "site.csv:2: label: \"../up\" cannot name the router's log folder"},
        // The broadcast address reaches every host of a network, no router of its own.
        BadFile{"address\n10.0.0.1\n255.255.255.255\n",
                "site.csv:3: address: not an IPv4 address: \"255.255.255.255\""},
        // Windows drops a trailing dot or blank from a folder name: "a." and "a " would be "a".
        BadFile{"address,label\n10.0.0.1,a.\n", "site.csv:2: label: \"a.\" cannot name the router's log folder"},
        BadFile{"address,label\n10.0.0.1,\"a \"\n", "site.csv:2: label: \"a \" cannot name the router's log folder"},
        BadFile{"address\n10.0.0.1\n# gap\n10.0.0.1\n", "site.csv:4: address: 10.0.0.1 is the router of line 2 too"},
        BadFile{"address,serial\n10.0.0.1,/dev/ttyS0\n10.0.0.2,/dev/ttyS0\n",
                "site.csv:3: serial: /dev/ttyS0 is the port of line 2 too"},
        BadFile{"address,label\n10.0.0.1,a\n10.0.0.2,a\n", "site.csv:3: label: \"a\" names the log folder of line 2 too"}));

TEST(FleetFile, ASheetSavedAsUtf8OrShiftJisIsReadAsUtf8AndBytesOfNeitherAreRefusedWithTheirLine) {
    // "本社" and "ﾙｰﾀ" (half-width) as CP932 bytes and as UTF-8.
    const std::string sjis = "\x96\x7B\x8E\xD0-\xD9\xB0\xC0";
    const std::string utf8 = "本社-ﾙｰﾀ";
    struct Case {
        std::string text;
        std::string label;  // of the second row; empty: the file is refused
        std::string error;
    } cases[] = {
        {"label,address\r\nx,10.0.0.1\r\n" + utf8 + ",10.0.0.2\r\n", utf8, ""},
        {"\xEF\xBB\xBFlabel,address\nx,10.0.0.1\n" + utf8 + ",10.0.0.2\n", utf8, ""},
        {"label,address\r\nx,10.0.0.1\r\n" + sjis + ",10.0.0.2\r\n", utf8, ""},
        // "ソ" (83 5C) and "表" (95 5C) end in the byte of a backslash, which a folder name may
        // not hold: read as CP932 they are characters, not separators.
        {"label,address\nx,10.0.0.1\n\x83\x5C\x95\x5C,10.0.0.2\n", "ソ表", ""},
        // A lead byte whose second byte is the line end is no character of either.
        {"label,address\nx,10.0.0.1\n# \x96\n" + sjis + ",10.0.0.2\n", "",
         "site.csv:3: neither UTF-8 nor Shift-JIS (CP932) text"},
        {"label,address\nx,10.0.0.1\n\xFF,10.0.0.2\n", "", "site.csv:3: neither UTF-8 nor Shift-JIS (CP932) text"},
        {"\xEF\xBB\xBFlabel,address\nx,10.0.0.1\n" + sjis + ",10.0.0.2\n", "",
         "site.csv:3: not UTF-8, as the byte order mark at the start says"},
        // "あ" (E3 81 82) at a line's end is no CP932 text (82 starts a pair): the file mixes
        // the two.
        {"label,address\n#あ\nx,10.0.0.1\n" + sjis + ",10.0.0.2\n", "",
         "site.csv:4: Shift-JIS (CP932) text in a file that has UTF-8 text too"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const FleetParse p = ParseFleetFile(c.text, "site.csv", Defaults());
        EXPECT_EQ(p.error, c.error);
        if (c.error.empty()) {
            ASSERT_EQ(p.routers.size(), 2u);
            EXPECT_EQ(p.routers[1].label, c.label);
            EXPECT_EQ(p.routers[1].line, 3);
        }
    }
}

// Host names a stand-in resolver knows; nothing is looked up on the network.
std::string TestResolver(const std::string& name) {
    if (name == "localhost" || name == "core-a.lab") return "127.0.0.1";
    if (name == "edge.lab") return "127.0.0.5";
    return "0.0.0.0";
}

TEST(FleetFile, ARouterIsItsAddressHoweverItIsWritten) {
    const FleetParse p = ParseFleetFile("address\n127.000.000.003\n127.0.116.01\nedge.lab\n10.0.0.1\n", "site.csv",
                                        Defaults(), TestResolver);
    ASSERT_EQ(p.error, "");
    ASSERT_EQ(p.routers.size(), 4u);
    // On the left the address kept in the options, on the right the name shown for the router.
    // Leading zeros are dropped and a host name is resolved, but Name() keeps the file's spelling.
    const char* const expected[][2] = {{"127.0.0.3", "127.000.000.003"},
                                       {"127.0.116.1", "127.0.116.01"},
                                       {"127.0.0.5", "edge.lab"},
                                       {"10.0.0.1", "10.0.0.1"}};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(p.routers[i].options.address, expected[i][0]);
        EXPECT_EQ(p.routers[i].Name(), expected[i][1]);
    }
}

TEST(FleetFile, ARouterListedTwiceIsRefusedHoweverItIsWritten) {
    const std::pair<const char*, const char*> cases[] = {
        {"127.0.0.3\n127.000.000.003", "site.csv:3: address: 127.000.000.003 is the router of line 2 too, given "
                                       "there as 127.0.0.3"},
        {"127.0.116.01\n127.0.116.1", "site.csv:3: address: 127.0.116.1 is the router of line 2 too, given there as "
                                      "127.0.116.01"},
        {"127.0.0.1\n127.0.0.2\nlocalhost",
         "site.csv:4: address: localhost is the router of line 2 too, given there as 127.0.0.1"},
        {"core-a.lab\n10.0.0.9\n127.0.0.001",
         "site.csv:4: address: 127.0.0.001 is the router of line 2 too, given there as core-a.lab (127.0.0.1)"},
        {"edge.lab\nedge.lab", "site.csv:3: address: edge.lab is the router of line 2 too"},
        {"nowhere.lab", "site.csv:2: address: the host name \"nowhere.lab\" has no IPv4 address"},
        {"10.0.0", "site.csv:2: address: not an IPv4 address or host name: \"10.0.0\""},
        {"10.0.0.1 x", "site.csv:2: address: not an IPv4 address or host name: \"10.0.0.1 x\""},
        {"0.00.0.0", "site.csv:2: address: not an IPv4 address: \"0.00.0.0\""},
    };
    for (const auto& [rows, error] : cases) {
        const FleetParse p = ParseFleetFile(std::string("address\n") + rows + "\n", "site.csv", Defaults(), TestResolver);
        EXPECT_EQ(p.error, error) << rows;
        EXPECT_TRUE(p.routers.empty()) << rows;
    }
}

TEST(FleetFile, ARowWithoutAPasswordVariableOrPackageIsRefusedWhenTheCommandLineGivesNone) {
    CliOptions defaults = Defaults();
    defaults.passwordEnv.reset();
    EXPECT_EQ(ParseFleetFile("address,password_env\n10.0.0.1,PW\n10.0.0.2,\n", "f.csv", defaults).error,
              "f.csv:3: password_env: no password: give a password_env column or --password-env (fleet mode asks "
              "nothing)");
    defaults = Defaults();
    defaults.package.clear();
    EXPECT_EQ(ParseFleetFile("address,package\n10.0.0.1,a.ini\n10.0.0.2,\n", "f.csv", defaults).error,
              "f.csv:3: package: no package: give a package column or PACKAGE.ini on the command line");
}

TEST(FleetOptions, FleetModeNamesNoRouterOnTheCommandLineAndAsksNothing) {
    // No package is given and that is accepted here, because a row may name its own;
    // ParseFleetFile refuses a row that ends up without one. The arguments also cover both ways to
    // write an option's value, as the next argument and after an equals sign.
    const CliParse ok = ParseCliOptions({"--fleet", "f.csv", "--answer", "yes", "--restart", "no", "--parallel", "3",
                                         "--canary", "2", "--max-failures=4"});
    ASSERT_EQ(ok.error, "");
    EXPECT_EQ(ok.options.fleet, "f.csv");
    EXPECT_EQ(ok.options.parallel, 3);
    EXPECT_EQ(ok.options.canary, 2);
    EXPECT_EQ(ok.options.maxFailures, 4);
    EXPECT_EQ(ok.options.package, "");
    EXPECT_EQ(ParseCliOptions({"--fleet", "f.csv", "--answer", "no", "--restart", "no"}).options.parallel, 8);

    // Fleet mode needs both answers beforehand, so a missing --restart, a missing --answer and
    // --answer ask are all refused. --parallel is tried just outside its range with 0 and 257,
    // while 256 passes below. --canary and --max-failures are refused without --fleet.
    const std::pair<std::vector<std::string>, std::string> refused[] = {
        {{"--fleet", "f.csv", "--answer", "yes"}, "--fleet needs --restart yes or --restart no"},
        {{"--fleet", "f.csv", "--answer", "ask", "--restart", "no"}, "--fleet needs --answer yes or --answer no"},
        {{"--fleet", "f.csv", "--restart", "no"}, "--fleet needs --answer yes or --answer no"},
        {{"--fleet", "f.csv", "--address", "10.0.0.1", "--answer", "yes", "--restart", "no"},
         "--address and --fleet: the fleet file names the routers"},
        {{"--fleet", "f.csv", "--parallel", "0", "--answer", "yes", "--restart", "no"},
         "--parallel: a whole number from 1 to 256, not \"0\""},
        {{"--fleet", "f.csv", "--canary", "0", "--answer", "yes", "--restart", "no"},
         "--canary: a whole number of 1 or more, not \"0\""},
        {{"--fleet", "f.csv", "--max-failures", "two", "--answer", "yes", "--restart", "no"},
         "--max-failures: a whole number of 1 or more, not \"two\""},
        {{"--address", "10.0.0.1", "--canary", "1", "p.ini"}, "--canary: only with --fleet"},
        {{"--address", "10.0.0.1", "--max-failures", "1", "p.ini"}, "--max-failures: only with --fleet"},
        {{"--fleet", "f.csv", "--parallel", "257", "--answer", "yes", "--restart", "no"},
         "--parallel: a whole number from 1 to 256, not \"257\""},
    };
    for (const auto& [args, error] : refused) EXPECT_EQ(ParseCliOptions(args).error, error);
    EXPECT_EQ(ParseCliOptions({"--fleet", "f.csv", "--parallel", "256", "--answer", "no", "--restart", "no"}).options.parallel,
              256);
    EXPECT_NE(CliUsage().find("(default 8, at most 256)"), std::string::npos);
}

// The address ends in the label's length in bytes, not characters: 拠点-2 is 3 + 3 + 1 + 1 = 8 bytes
// and gives 10.0.0.8. With started false, a filled heldBy means the router was held back; without
// it, its turn never came.
FleetResult Result(const std::string& label, int status, bool started = true) {
    FleetResult r;
    r.label = label;
    r.address = "10.0.0." + std::to_string(label.size());
    r.status = status;
    r.started = started;
    // 2.25 lies exactly between two one-decimal values: the table expects 2.2, the JSON report
    // 2.25.
    r.minutes = 2.25;
    r.report.routerModel = "VX500";
    r.report.routerVersion = "2.3.0-00";
    return r;
}

TEST(FleetSummary, TheExitStatusIsTheWorstOutcomeWithInterruptionFirst) {
    struct Case {
        std::vector<int> statuses;
        bool interrupted;
        int expected;
    };
    // The worst outcome is not the largest number: 4 (interrupted) beats 1 (failed), which beats 3
    // (refused), which beats 0. So 3, 1, 0 gives 1. A status of 2 counts as a failure and comes
    // out as 1. The interrupted flag gives 4 even when every router succeeded.
    const Case cases[] = {
        {{0, 0}, false, 0}, {{0, 3}, false, 3}, {{3, 1, 0}, false, 1}, {{2, 0}, false, 1},
        {{1, 4}, false, 4}, {{0, 0}, true, 4},
    };
    for (const Case& c : cases) {
        std::vector<FleetResult> results;
        for (int s : c.statuses) results.push_back(Result("r", s));
        EXPECT_EQ(FleetExitStatus(results, c.interrupted), c.expected) << ::testing::PrintToString(c.statuses);
    }
    // A router whose turn never came was interrupted too; one held back counts for nothing.
    EXPECT_EQ(FleetExitStatus({Result("a", 0), Result("b", 0, false)}, false), 4);
    // heldBy is what sets this router apart from one whose turn never came: its started false does
    // not turn the result into 4, and the other router's 1 or 3 decides alone.
    FleetResult held = Result("c", 0, false);
    held.heldBy = "failure limit";
    EXPECT_EQ(FleetExitStatus({Result("a", 1), held}, false), 1);
    EXPECT_EQ(FleetExitStatus({Result("a", 3), held}, false), 3);
}

TEST(FleetSummary, TheTableAlignsWideTextsAndTellsEachOutcome) {
    FleetResult failed = Result("拠点-2", 1);
    failed.failedBox = "エラー";
    FleetResult held = Result("e", 0, false);
    held.heldBy = "failure limit";
    const std::string table =
        FleetSummaryTable({Result("a", 0), failed, Result("c", 3), Result("dd", 4, false), held});
    // Padding goes by terminal columns, not bytes: 拠点-2 is 8 bytes but 2 + 2 + 1 + 1 = 6 columns,
    // the widest label, so two blanks follow it and seven follow a. A router that never started
    // shows - for its minutes, although the field holds 2.25.
    EXPECT_EQ(table,
              "label   address   model  version   outcome                      minutes\n"
              "a       10.0.0.1  VX500  2.3.0-00  installed                        2.2\n"
              "拠点-2  10.0.0.8  VX500  2.3.0-00  failed: エラー                   2.2\n"
              "c       10.0.0.1  VX500  2.3.0-00  refused                          2.2\n"
              "dd      10.0.0.2  VX500  2.3.0-00  interrupted (not started)          -\n"
              "e       10.0.0.1  VX500  2.3.0-00  not started (failure limit)        -\n");
}

// Width is counted in columns, a wide character taking 2. At 5 columns 本社 fills 4 and ル would need
// the 5th and 6th, so the result is one column short; at 6 it fits exactly.
TEST(FleetSummary, ARowIsCutToTheTerminalsWidthWithoutSplittingACharacter) {
    struct Case {
        const char* text;
        std::size_t width;
        const char* cut;
    } cases[] = {
        {"site-a  127.0.0.2  [3/5] vx5-240.rez 40%", 15, "site-a  127.0.0"},
        {"short", 80, "short"},
        {"本社ルータ 127.0.0.2", 5, "本社"},  // a wide character that would take the 6th column stays out
        {"本社ルータ 127.0.0.2", 6, "本社ル"},
        {"", 3, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(CutToWidth(c.text, c.width), c.cut);
        EXPECT_LE(TerminalWidth(CutToWidth(c.text, c.width)), c.width);
    }
}

// One line is left to the cursor, and once rows are dropped another goes to the totals. With 6
// terminal rows that leaves 6 - 1 - 1 = 4 routers: both running ones, then both ended ones, while
// the waiting ones are only counted. Within a state the given order is kept, and when everything
// fits the rows are not reordered at all.
TEST(FleetSummary, TheLiveViewShowsWhatFitsAboveTheCursorRunningRoutersFirst) {
    using S = LiveRow::State;
    const std::vector<LiveRow> rows = {{"a waiting", S::Waiting}, {"b ended", S::Ended},     {"c running", S::Running},
                                       {"d waiting", S::Waiting}, {"e running", S::Running}, {"f ended", S::Ended}};
    using Lines = std::vector<std::string>;
    const Lines all = {"a waiting", "b ended", "c running", "d waiting", "e running", "f ended"};
    struct Case {
        int terminalRows;
        Lines lines;
    } cases[] = {
        {0, all},   // not told: every row
        {7, all},   // six rows and the cursor's line
        {6, {"c running", "e running", "b ended", "f ended", "6 routers: 2 running, 2 waiting, 2 ended; 4 shown"}},
        {3, {"c running", "6 routers: 2 running, 2 waiting, 2 ended; 1 shown"}},
        {1, {"6 routers: 2 running, 2 waiting, 2 ended; 0 shown"}},
    };
    for (const Case& c : cases) {
        const Lines lines = LiveViewLines(rows, c.terminalRows);
        EXPECT_EQ(lines, c.lines) << c.terminalRows;
        // With one terminal row the totals line is still returned, so staying below the terminal's
        // height can't hold there; with 0 the height is unknown.
        if (c.terminalRows > 1) {
            EXPECT_LT(lines.size(), static_cast<std::size_t>(c.terminalRows));
        }
    }
}

TEST(FleetSummary, TheReportHoldsTheFleetsOutcomeAndEveryRoutersOwnReport) {
    FleetResult a = Result("a", 0);
    a.report.outcome = "success";
    a.report.logs = {"/logs/a/261216_230000.log"};
    FleetResult held = Result("c", 0, false);
    held.heldBy = "canary not installed";
    // The status passed in comes out as the number 3 next to the word refused. In the counts a is
    // installed, b is refused, and the held router is not_started, although its own status is 0.
    const std::string json = FleetReportJson({a, Result("b", 3), held}, 3);
    EXPECT_NE(json.find("\"outcome\": \"refused\",\n  \"exit_status\": 3,"), std::string::npos) << json;
    EXPECT_NE(json.find("\"installed\": 1, \"failed\": 0, \"refused\": 1, \"interrupted\": 0, \"not_started\": 1"),
              std::string::npos)
        << json;
    EXPECT_NE(json.find("\"outcome\": \"not started (canary not installed)\""), std::string::npos) << json;
    EXPECT_NE(json.find("{\"label\": \"a\", \"address\": \"10.0.0.1\", \"outcome\": \"installed\", \"minutes\": 2.25,\n"
                        "     \"report\": {\n       \"outcome\": \"success\","),
              std::string::npos)
        << json;
    EXPECT_NE(json.find("\"logs\": [\"/logs/a/261216_230000.log\"]\n     }}"), std::string::npos) << json;
}

TEST(FleetSummary, TheReportIsUtf8WhateverBytesItsTextsHold) {
    // Bad bytes are neither passed through nor dropped; they are replaced one by one. In the third
    // case 96 is replaced, while 7B is a plain { and stays. The cut-off E6 9C gives two
    // replacements, the surrogate three, and the valid four-byte character before FF passes
    // unchanged.
    struct Case {
        std::string text;
        std::string json;
    } cases[] = {
        {"本社-ﾙｰﾀ", "\"本社-ﾙｰﾀ\""},
        {"a\"\\\n\x01", "\"a\\\"\\\\\\n\\u0001\""},
        // CP932 bytes from a router or a folder name: each stray byte becomes U+FFFD.
        {"\x96\x7B-", "\"\xEF\xBF\xBD{-\""},
        {"x\xE6\x9C", "\"x\xEF\xBF\xBD\xEF\xBF\xBD\""},           // a character cut short at the end
        {"\xED\xA0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},  // a surrogate
        {"\xF0\x9F\x98\x80\xFF", "\"\xF0\x9F\x98\x80\xEF\xBF\xBD\""},
    };
    for (const Case& c : cases) EXPECT_EQ(JsonString(c.text), c.json) << c.text;
}

}  // namespace
