// The time transfer-first adds over delete-first: a whole install of the example package
// (examples/package) against the simulated router in good order (examples/router/normal.ini),
// over telnet on loopback, on the virtual clock, once in each order. The virtual time is the
// install's own time as the router sets it (the sequence's steps, the flash waits, the
// compaction), the same on any machine; the real time is what the program itself costs.
//
//   bench_order [--runs N] [--serial]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#include "SequenceHarness.h"
#include "app/InstallPlan.h"
#include "app/PackageReader.h"

namespace {

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// One install; false when it did not reach the completion message.
bool Install(const InstallPlan& example, const std::string& scenario, bool serial, OrderChoice order,
             std::int64_t& virtualMs) {
    seqtest::Harness h(serial ? seqtest::Path::Serial : seqtest::Path::Telnet, scenario);
    h.status.SetOrderChoice(order);
    seqtest::Plan& p = h.plan;
    p.modelList = example.ModelList();
    p.version = example.Version();
    p.patchLevel = example.PatchLevel();
    p.releaseFile = example.ReleaseFile();
    p.releaseFileSize = example.ReleaseFileSize();
    p.patchFile = example.PatchFile();
    p.patchFileSize = example.PatchFileSize();
    p.helpFile = example.HelpFile();
    p.helpFileSize = example.HelpFileSize();
    p.otherFiles = example.OtherFiles();
    p.otherFileSize = example.OtherFileSize();
    p.keepOldFiles = example.KeepOldFiles();
    p.compactionTime = example.CompactionTime();
    for (const std::string& f : {p.releaseFile, p.patchFile, p.helpFile})
        if (!f.empty()) h.package.Write(f, ReadFile(example.PackageFolder() + f));
    h.op.Answer(MsgResult::Yes);
    const std::int64_t start = h.loop.Now();
    if (!h.Start() || !h.Run()) return false;
    virtualMs = h.loop.Now() - start;
    return !h.op.Boxes().empty() && h.op.Boxes().back().text == "バージョンアップが完了しました。" &&
           h.status.Order().order == (order == OrderChoice::TransferFirst ? &kTransferFirst : &kDeleteFirst);
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 20;
    bool serial = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--serial") == 0)
            serial = true;
        else {
            std::fprintf(stderr, "usage: bench_order [--runs N] [--serial]\n");
            return 2;
        }
    }
    const std::string root = MORVANE_SOURCE_DIR;
    InstallPlan example;
    ScriptedOperator quiet;
    if (!ReadPackage(root + "/examples/package/vx500-240.ini", root, example, quiet)) {
        std::fprintf(stderr, "bench_order: cannot read the example package\n");
        return 1;
    }
    const std::string scenario = ReadFile(root + "/examples/router/normal.ini");

    struct Result {
        const char* name;
        OrderChoice order;
        std::int64_t virtualMs = 0;
        std::vector<double> seconds;
    } results[] = {{"delete-first", OrderChoice::DeleteFirst, 0, {}}, {"transfer-first", OrderChoice::TransferFirst, 0, {}}};
    for (int i = 0; i < runs; ++i)
        for (Result& r : results) {
            const auto t0 = std::chrono::steady_clock::now();
            if (!Install(example, scenario, serial, r.order, r.virtualMs)) {
                std::fprintf(stderr, "bench_order: %s install %d did not complete\n", r.name, i + 1);
                return 1;
            }
            r.seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        }
    std::printf("whole install of the example package over %s, %d runs in each order\n",
                serial ? "the serial port" : "telnet", runs);
    for (Result& r : results) {
        std::sort(r.seconds.begin(), r.seconds.end());
        std::printf("  %-15s virtual time %.1f s; real time min %.3f s, median %.3f s\n", r.name,
                    static_cast<double>(r.virtualMs) / 1000.0, r.seconds.front(), r.seconds[r.seconds.size() / 2]);
    }
    const double added = static_cast<double>(results[1].virtualMs - results[0].virtualMs) / 1000.0;
    const double share = 100.0 * added / (static_cast<double>(results[0].virtualMs) / 1000.0);
    if (added >= 0)
        std::printf("  transfer-first adds %.1f s of install time (%.1f %%)\n", added, share);
    else
        std::printf("  transfer-first takes %.1f s less (%.1f %%): it sends no \"del inst=pref\"\n", -added, -share);
    return 0;
}
