// The program's command line: the package path and the ports of a lab.

#include <gtest/gtest.h>

#include <map>

#include "app/CommandLine.h"

namespace {

// Parses with a map in place of the environment. A name absent from env reads as unset, while an
// entry with empty text is handed over as an empty string, so a test can tell the two apart.
CommandLine Parse(std::vector<std::string> args, std::map<std::string, std::string> env = {}) {
    return ParseCommandLine(args, [env](const std::string& name) -> std::optional<std::string> {
        auto it = env.find(name);
        if (it == env.end()) return std::nullopt;
        return it->second;
    });
}

TEST(CommandLine, DefaultsAreTheProtocolsOwnPorts) {
    const CommandLine c = Parse({});
    EXPECT_EQ(c.telnetPort, 23);
    EXPECT_EQ(c.tftpPort, 69);
    EXPECT_FALSE(c.packagePath);
    EXPECT_EQ(Parse({"a.ini", "b.ini"}).packagePath, "a.ini") << "only the first is used";
}

TEST(CommandLine, OptionsAndVariablesMoveThePorts) {
    // Mixes both spellings of an option, value in the next argument and value after "=", with the
    // path between them: a value taken for a path would show up in packagePath.
    CommandLine c = Parse({"--telnet-port", "2323", "pkg.ini", "--tftp-port=6969"});
    EXPECT_EQ(c.telnetPort, 2323);
    EXPECT_EQ(c.tftpPort, 6969);
    EXPECT_EQ(c.packagePath, "pkg.ini");

    c = Parse({"pkg.ini"}, {{"MORVANE_TELNET_PORT", "2323"}, {"MORVANE_TFTP_PORT", "6969"}});
    EXPECT_EQ(c.telnetPort, 2323);
    EXPECT_EQ(c.tftpPort, 6969);

    // An option given wins over its variable; an empty variable counts as unset.
    c = Parse({"--tftp-port", "7000"}, {{"MORVANE_TFTP_PORT", "not a port"}, {"MORVANE_TELNET_PORT", ""}});
    // The variable's text is no port number, so this parse would throw if it were still checked
    // once the option is given.
    EXPECT_EQ(c.tftpPort, 7000);
    EXPECT_EQ(c.telnetPort, 23);

    // After "--" everything is a path, even what looks like an option.
    c = Parse({"--", "--tftp-port"});
    EXPECT_EQ(c.packagePath, "--tftp-port");
    EXPECT_EQ(c.tftpPort, 69);
    EXPECT_TRUE(Parse({"--help"}).help);
}

TEST(CommandLine, TheToolkitsOwnOptionsAreLeftToIt) {
    // An option that takes its value from the next argument must consume it, or "offscreen" would
    // become the package. One without a value, such as -reverse, must leave pkg.ini alone.
    const struct {
        std::vector<std::string> args;
        std::optional<std::string> package;
    } cases[] = {
        {{"-platform", "offscreen", "pkg.ini"}, "pkg.ini"},
        {{"--platform", "offscreen", "pkg.ini"}, "pkg.ini"},
        {{"-style=fusion", "-reverse", "pkg.ini"}, "pkg.ini"},
        {{"-qwindowgeometry", "640x480", "-stylesheet", "a.qss", "--tftp-port", "6969", "pkg.ini"}, "pkg.ini"},
        {{"-display", ":1"}, std::nullopt},
        // After "--" they are paths like anything else.
        {{"--", "-platform", "pkg.ini"}, "-platform"},
    };
    // The failure text uses args.front(), so each case here needs at least one argument.
    for (const auto& c : cases) {
        const CommandLine parsed = Parse(c.args);
        EXPECT_EQ(parsed.packagePath, c.package) << c.args.front();
        EXPECT_EQ(parsed.telnetPort, 23);
    }
    EXPECT_EQ(Parse({"-platform", "offscreen", "--tftp-port=6969"}).tftpPort, 6969);
}

TEST(CommandLine, BadValuesAreRefusedWithWhatWasWrong) {
    struct Case {
        std::vector<std::string> args;
        std::map<std::string, std::string> env;
        std::string message;
    };
    // 0 and 65536 lie just outside the range 1 to 65535; " 69" and "23x" show that a number with
    // other characters around it is refused. A missing value gets the message without the "not"
    // part, while an empty one after "=" is quoted as "".
    const Case cases[] = {
        {{"--tftp-port", "abc"}, {}, "--tftp-port needs a port number from 1 to 65535, not \"abc\""},
        {{"--telnet-port=0"}, {}, "--telnet-port needs a port number from 1 to 65535, not \"0\""},
        {{"--telnet-port", "65536"}, {}, "--telnet-port needs a port number from 1 to 65535, not \"65536\""},
        {{"--tftp-port", "-5"}, {}, "--tftp-port needs a port number from 1 to 65535, not \"-5\""},
        {{"--tftp-port", " 69"}, {}, "--tftp-port needs a port number from 1 to 65535, not \" 69\""},
        {{"--tftp-port", "123456"}, {}, "--tftp-port needs a port number from 1 to 65535, not \"123456\""},
        {{"--tftp-port"}, {}, "--tftp-port needs a port number from 1 to 65535"},
        {{"--tftp-port="}, {}, "--tftp-port needs a port number from 1 to 65535, not \"\""},
        {{"--telnet", "23"}, {}, "unknown option --telnet (try --help)"},
        {{}, {{"MORVANE_TELNET_PORT", "23x"}}, "MORVANE_TELNET_PORT needs a port number from 1 to 65535, not \"23x\""},
    };
    for (const Case& c : cases) {
        try {
            Parse(c.args, c.env);
            // Reached only when nothing was thrown. It records the failure without leaving the
            // loop, so the remaining cases still run; the message names the case because args may
            // be empty.
            ADD_FAILURE() << "accepted: " << c.message;
        } catch (const CommandLineError& e) {
            // message is a std::string, so this compares the text and not the pointers.
            EXPECT_EQ(e.what(), c.message);
        }
    }
}

}  // namespace
