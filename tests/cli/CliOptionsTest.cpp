/*
 * Gives ParseCliOptions argument lists and a made-up environment, and checks either the options
 * that come out or the exact text of the refusal. Every test goes through Parse(), so variables
 * set on the machine running the tests have no influence. An empty error means the command line
 * was accepted, and the options are compared only in that case. Most rules are rows of a table run
 * by one loop, so a new option usually needs a new row here, not a new test. The last test looks
 * at the usage text as well.
 */
#include <gtest/gtest.h>

#include <map>

#include "app/cli/CliOptions.h"

namespace {

// The arguments come without a program name. The lookup holds its own copy of env, so it stays
// valid however long the parser keeps it.
CliParse Parse(std::vector<std::string> args, std::map<std::string, std::string> env = {}) {
    return ParseCliOptions(args, [env](const std::string& name) -> std::optional<std::string> {
        const auto it = env.find(name);
        // An unset variable gives std::nullopt, which the parser can tell from one that is set but
        // empty; the port test below uses both.
        if (it == env.end()) return std::nullopt;
        return it->second;
    });
}

TEST(CliOptions, DefaultsAndEveryOption) {
    CliParse d = Parse({"--address", "10.0.0.1", "pkg.ini"});
    // An ASSERT, because after a refusal the options below would say nothing.
    ASSERT_EQ(d.error, "");
    EXPECT_EQ(d.options.package, "pkg.ini");
    EXPECT_EQ(d.options.user, "manager");
    EXPECT_FALSE(d.options.serialPort);
    // Left empty rather than given a default, so the program can tell that the option was not
    // used.
    EXPECT_FALSE(d.options.answer);
    EXPECT_EQ(d.options.baud, 9600);
    EXPECT_EQ(d.options.dataBits, 8);
    EXPECT_EQ(d.options.parity, "none");
    // Kept as text because 1.5 is one of the choices.
    EXPECT_EQ(d.options.stopBits, "1");
    EXPECT_EQ(d.options.flow, "none");
    EXPECT_EQ(d.options.order, OrderChoice::Auto);
    EXPECT_FALSE(d.options.check);
    EXPECT_EQ(d.options.restartWait, 600);

    // Every value here differs from its default, so an option that was read but not stored would
    // show. --baud=115200 covers the form with an equals sign, the others the value as the next
    // argument.
    CliParse a = Parse({"--serial", "/dev/ttyUSB0", "--baud=115200", "--data-bits", "7", "--parity", "mark",
                        "--stop-bits", "1.5", "--flow", "xon-rts", "--user", "officer", "--password-env", "PW",
                        "--answer", "no", "--restart", "yes", "--restart-wait", "90", "--telnet-port", "2323",
                        "--tftp-port", "6969",
                        "--tftp-timeout", "3", "--tftp-retry", "0", "--log-dir", "logs", "--report", "r.json",
                        "--quiet", "--address", "127.0.0.2", "p.ini"});
    ASSERT_EQ(a.error, "");
    const CliOptions& o = a.options;
    EXPECT_EQ(*o.serialPort, "/dev/ttyUSB0");
    EXPECT_EQ(o.baud, 115200);
    EXPECT_EQ(o.dataBits, 7);
    EXPECT_EQ(o.parity, "mark");
    EXPECT_EQ(o.stopBits, "1.5");
    EXPECT_EQ(o.flow, "xon-rts");
    EXPECT_EQ(o.user, "officer");
    // The option carries the name of a variable, not the password itself, and the name is what is
    // stored.
    EXPECT_EQ(*o.passwordEnv, "PW");
    EXPECT_EQ(*o.answer, AnswerPolicy::No);
    EXPECT_EQ(*o.restart, AnswerPolicy::Yes);
    EXPECT_EQ(o.restartWait, 90);
    EXPECT_EQ(*o.telnetPort, 2323);
    EXPECT_EQ(*o.tftpPort, 6969);
    EXPECT_EQ(*o.tftpTimeout, 3);
    // Zero is a real choice: the optional must hold 0, not be empty as if the option were missing.
    EXPECT_EQ(*o.tftpRetry, 0);
    EXPECT_EQ(*o.logDir, "logs");
    EXPECT_EQ(*o.report, "r.json");
    EXPECT_TRUE(o.quiet);
    EXPECT_EQ(o.address, "127.0.0.2");
    EXPECT_EQ(o.package, "p.ini");
}

// The messages are compared in full, including the refused value in quotes, since they are all the
// user has to go by.
TEST(CliOptions, RefusedWithAClearReason) {
    struct Case {
        std::vector<std::string> args;
        std::string error;
    };
    // Apart from the fault under test a row is kept complete; the last one gives --answer and
    // --restart so that only --inventory is left to refuse. Some rows mark a limit: 10m is refused
    // whole, not read as 10; Even fails because letter case counts; -1 is taken as the value of
    // --tftp-timeout and not as another option; 70000 is above 65535.
    const Case cases[] = {
        {{"p.ini"}, "--address is required: the router's IPv4 address"},
        {{"--address", "1.2.3.4"}, "the package file (PACKAGE.ini) is missing"},
        {{"--address", "1.2.3.4", "a.ini", "b.ini"}, "only one package file, not \"b.ini\" as well"},
        {{"--address", "1.2.3.4", "--bogus", "a.ini"}, "unknown option --bogus"},
        {{"a.ini", "--address"}, "--address needs a value"},
        {{"--address", "1.2.3.4", "--baud", "9601", "a.ini"},
         "--baud: one of the serial settings window's speeds (110 ... 256000), not \"9601\""},
        {{"--address", "1.2.3.4", "--data-bits", "9", "a.ini"}, "--data-bits: 4, 5, 6, 7 or 8, not \"9\""},
        {{"--address", "1.2.3.4", "--parity", "Even", "a.ini"},
         "--parity: one of none|odd|even|mark|space, not \"Even\""},
        {{"--address", "1.2.3.4", "--stop-bits", "3", "a.ini"}, "--stop-bits: one of 1|1.5|2, not \"3\""},
        {{"--address", "1.2.3.4", "--flow", "rts-cts", "a.ini"},
         "--flow: one of none|xon|rts|xon-rts, not \"rts-cts\""},
        {{"--address", "1.2.3.4", "--answer", "maybe", "a.ini"}, "--answer: ask, yes or no, not \"maybe\""},
        {{"--address", "1.2.3.4", "--restart", "ask", "a.ini"}, "--restart: yes or no, not \"ask\""},
        {{"--address", "1.2.3.4", "--restart-wait", "0", "a.ini"}, "--restart-wait: seconds from 1 to 86400, not \"0\""},
        {{"--address", "1.2.3.4", "--restart-wait", "10m", "a.ini"},
         "--restart-wait: seconds from 1 to 86400, not \"10m\""},
        {{"--address", "1.2.3.4", "--telnet-port", "0", "a.ini"},
         "--telnet-port: a port number from 1 to 65535, not \"0\""},
        {{"--address", "1.2.3.4", "--tftp-port", "70000", "a.ini"},
         "--tftp-port: a port number from 1 to 65535, not \"70000\""},
        {{"--address", "1.2.3.4", "--tftp-retry", "x", "a.ini"},
         "--tftp-retry: a whole number of 0 or more, not \"x\""},
        {{"--address", "1.2.3.4", "--tftp-timeout", "-1", "a.ini"},
         "--tftp-timeout: a whole number of 0 or more, not \"-1\""},
        {{"--address", "1.2.3.4", "--order", "transfer_first", "a.ini"},
         "--order: auto, transfer-first or delete-first, not \"transfer_first\""},
        {{"--address", "1.2.3.4", "--check", "--inventory", "i.csv", "a.ini"},
         "--inventory: only with --fleet --check"},
        {{"--fleet", "f.csv", "--answer", "yes", "--restart", "no", "--inventory", "i.csv", "a.ini"},
         "--inventory: only with --check"},
    };
    // Only the error is looked at; the options of a refused command line have no promised content.
    for (const Case& c : cases) EXPECT_EQ(Parse(c.args).error, c.error) << c.args.back();
}

TEST(CliOptions, OrdersAndTheCheck) {
    const struct {
        std::vector<std::string> args;
        OrderChoice order;
    } orders[] = {{{"--order", "auto"}, OrderChoice::Auto},
                  {{"--order=transfer-first"}, OrderChoice::TransferFirst},
                  {{"--order", "delete-first"}, OrderChoice::DeleteFirst}};
    for (const auto& o : orders) {
        std::vector<std::string> args = o.args;
        // The address and the package are added to each row, so the order option is the only thing
        // that varies.
        args.insert(args.end(), {"--address", "1.2.3.4", "a.ini"});
        CliParse p = Parse(args);
        EXPECT_EQ(p.error, "") << o.args.back();
        EXPECT_EQ(p.options.order, o.order) << o.args.back();
    }
    // A fleet check asks nothing and restarts nothing: neither --answer nor --restart is needed.
    CliParse f = Parse({"--fleet", "f.csv", "--check", "--inventory", "i.csv", "a.ini"});
    ASSERT_EQ(f.error, "");
    EXPECT_TRUE(f.options.check);
    EXPECT_EQ(*f.options.inventory, "i.csv");
    // Nobody gave --restart, yet it is not left empty: a fleet check sets it to No by itself.
    EXPECT_EQ(*f.options.restart, AnswerPolicy::No);
    CliParse c = Parse({"--check", "--address", "1.2.3.4", "a.ini"});
    EXPECT_EQ(c.error, "");
    EXPECT_TRUE(c.options.check);
}

// An option beats its variable, port by port. In the second row --tftp-port 7000 wins over 6969
// while telnet still takes 2323 from the environment. In the third the variable holds no number,
// but --telnet-port=24 is given, so it is not even complained about. An empty variable counts as
// unset, and a bad one that is needed is refused under its own name.
TEST(CliOptions, PortVariablesCountWhereNoOptionGivesThePort) {
    const std::vector<std::string> base = {"--address", "1.2.3.4", "a.ini"};
    const struct {
        std::vector<std::string> options;
        std::map<std::string, std::string> env;
        std::optional<int> telnet, tftp;
        std::string error;
    } cases[] = {
        {{}, {{"MORVANE_TELNET_PORT", "2323"}, {"MORVANE_TFTP_PORT", "6969"}}, 2323, 6969, ""},
        {{"--tftp-port", "7000"}, {{"MORVANE_TELNET_PORT", "2323"}, {"MORVANE_TFTP_PORT", "6969"}}, 2323, 7000, ""},
        {{"--telnet-port=24"}, {{"MORVANE_TELNET_PORT", "not a port"}}, 24, std::nullopt, ""},
        {{}, {{"MORVANE_TELNET_PORT", ""}, {"MORVANE_TFTP_PORT", ""}}, std::nullopt, std::nullopt, ""},
        {{}, {{"MORVANE_TFTP_PORT", "0"}}, std::nullopt, std::nullopt,
         "MORVANE_TFTP_PORT: a port number from 1 to 65535, not \"0\""},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = c.options;
        args.insert(args.end(), base.begin(), base.end());
        const CliParse p = Parse(args, c.env);
        EXPECT_EQ(p.error, c.error);
        // A refused command line has no ports to compare.
        if (!c.error.empty()) continue;
        // Comparing the optionals themselves also covers the empty case: std::nullopt equals only
        // an empty port, not 0.
        EXPECT_EQ(p.options.telnetPort, c.telnet);
        EXPECT_EQ(p.options.tftpPort, c.tftp);
    }
}

TEST(CliOptions, HelpNeedsNothingElseAndListsTheExitStatuses) {
    // No address and no package, which would otherwise be refused: --help has to win over both
    // checks.
    CliParse h = Parse({"--help"});
    EXPECT_EQ(h.error, "");
    EXPECT_TRUE(h.options.help);
    const std::string usage = CliUsage();
    // The blanks around 0 and 4 tie the search to the list of exit statuses; a bare 0 would also
    // be found inside numbers such as 9600.
    for (const char* s : {"--address A", "--password-env VAR", "--report FILE", "  0  ", "  4  interrupted",
                          "xon-rts is XON/XOFF and RTS/CTS together", "MORVANE_TFTP_PORT"})
        EXPECT_NE(usage.find(s), std::string::npos) << s;
    // Xon/RTS gives both handshakes, as the window says; DTR/DSR is no choice of it.
    EXPECT_EQ(usage.find("DTR"), std::string::npos);
}

}  // namespace
