// Reply forms that only some routers print, and pauses at fixed places in a reply: what the
// scenario asks for is what the session sees.

#include <gtest/gtest.h>

#include "SimHarness.h"

using namespace sim;

namespace {

const char* const kFlash = "[flash]\nfiles = old.rez:100, old.hlp:50, new.rez:2\ncompaction = 120\n";

bool EndsIn(const std::string& t, const std::string& end) {
    return t.size() >= end.size() && t.compare(t.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

TEST(ReplyForms, PauseAfterATextHoldsTheRestOfTheOutput) {
    LoggedIn r(std::string(kFlash) + "[faults]\npause_after = del file=old.rez | Operation\npause = 4000\n");
    r.client->Take();
    r.client->Send("\r\ndel file=old.rez\r\n");
    r.loop.RunFor(100);
    // The empty line's prompt and the echo, then nothing for the pause.
    EXPECT_TRUE(EndsIn(r.client->text, "Manager > del file=old.rez")) << r.client->text;
    r.loop.RunFor(3800);
    EXPECT_TRUE(EndsIn(r.client->text, "del file=old.rez")) << r.client->text;
    // The second place holds again, in the middle of a line.
    r.loop.RunFor(300);
    EXPECT_TRUE(EndsIn(r.client->text, "\r\nOperation")) << r.client->text;
    r.loop.RunFor(4100);
    EXPECT_TRUE(EndsIn(r.client->text, "Operation successful.\r\n\r\nManager > ")) << r.client->text;
    EXPECT_EQ(r.router.FlashFiles().Find("old.rez"), nullptr);
}

TEST(ReplyForms, FailureTextsInsteadOfTheRoutersOwn) {
    {
        LoggedIn r(std::string(kFlash) + "[faults]\nset_pref_error = write_error\n"
                                         "set_pref_error_text = Flash write error, nothing stored.\n");
        const std::string reply = r.Command("set inst=pref rel=new.rez");
        EXPECT_NE(reply.find("\r\nFlash write error, nothing stored.\r\n"), std::string::npos) << reply;
        EXPECT_EQ(reply.find("Error"), std::string::npos) << reply;
    }
    {
        LoggedIn r(std::string(kFlash) + "[faults]\nload_error = failed\n"
                                         "load_error_text = File transfer failed: write error on flash.\n");
        r.client->Take();
        r.client->Send("\r\nload file=x.rez server=127.0.0.1 dest=flash\r\n");
        ASSERT_TRUE(r.client->WaitFor("write error on flash.\r\n\r\nManager > "));
        EXPECT_EQ(r.client->text.find("Error"), std::string::npos) << r.client->text;
        EXPECT_NE(r.Command("sh load").find("write error on flash."), std::string::npos);
    }
    {
        LoggedIn r(std::string(kFlash) + "[faults]\nclear_pref_error = error\n"
                                         "clear_pref_error_text = Operation successful. Error: not removed.\n");
        const std::string reply = r.Command("del inst=pref");
        EXPECT_NE(reply.find("\r\nOperation successful. Error: not removed.\r\n"), std::string::npos) << reply;
    }
}

TEST(ReplyForms, SystemFlashAndInstallForms) {
    {
        LoggedIn r("[install]\nnote = Boot order: flash > EPROM\n");
        const std::string reply = r.Command("sh inst");
        EXPECT_NE(reply.find("Install Information\r\nBoot order: flash > EPROM\r\n"), std::string::npos) << reply;
    }
    {
        LoggedIn r("[router]\nsys_extra = Ethernet Ports  : Enabled\n");
        const std::string reply = r.Command("sh sys");
        EXPECT_NE(reply.find("Security Mode   : Disabled\r\nEthernet Ports  : Enabled\r\n"), std::string::npos) << reply;
    }
    {
        LoggedIn r(std::string(kFlash) + "compaction_text = 150\n");
        EXPECT_EQ(TGlobalMethod::GetFlashInfoValue(r.Command("sh flash"), "est compaction time"), "150");
    }
    {
        // The estimate changes while deleted files wait for a compaction, and back after it.
        LoggedIn r(std::string(kFlash) + "compaction_reclaim = 900\ncompaction_run = 30\n");
        EXPECT_EQ(TGlobalMethod::GetFlashInfoValue(r.Command("sh flash"), "est compaction time"), "120 seconds");
        r.Command("\r\ndel file=old.hlp");
        EXPECT_EQ(TGlobalMethod::GetFlashInfoValue(r.Command("sh flash"), "est compaction time"), "900 seconds");
        r.Command("act flash comp");
        r.loop.RunFor(60 * 1000);
        EXPECT_EQ(TGlobalMethod::GetFlashInfoValue(r.Command("sh flash"), "est compaction time"), "120 seconds");
    }
}

// Routers that print no prompt after a message of their own or for an empty line; a line end
// written "\n" in a load failure and a pause place.
TEST(ReplyForms, PromptsLeftOutAndLineEndsInTexts) {
    LoggedIn r(std::string(kFlash) +
               "[router]\nnotice_prompt = off\nempty_line_prompt = off\n"
               "[faults]\nload_error = failed\nload_error_text = File transfer failed.\\nError: no reason.\n"
               "pause_after = File transfer failed.\\n\npause = 4000\n");
    r.client->Take();
    r.client->Send("\r\nload file=x.rez server=127.0.0.1 dest=flash\r\n");
    ASSERT_TRUE(r.client->WaitFor("File transfer failed.\r\n"));
    // No prompt for the empty line: the echo follows the line end directly.
    EXPECT_EQ(r.client->text.rfind("\r\nload file=x.rez", 0), 0u) << r.client->text;
    r.loop.RunFor(3000);
    EXPECT_TRUE(EndsIn(r.client->text, "File transfer failed.\r\n")) << "held at the line end";
    r.loop.RunFor(1500);
    // The message's last line ends the output: no prompt after it.
    EXPECT_TRUE(EndsIn(r.client->text, "\r\nFile transfer failed.\r\nError: no reason.\r\n")) << r.client->text;
}
