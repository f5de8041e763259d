// A whole install of the example package (examples/package) against the simulated router in
// good order (examples/router/normal.ini), over telnet on loopback, on the virtual clock:
// listing, system check, flash check, deletions and compaction, three transfers with their
// verification, the install preference and the restart. Prints the real time per install
// and the peak resident memory of the process.
//
//   bench_install [--runs N] [--serial]

#include <sys/resource.h>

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

long PeakKb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// One install; false when it did not reach the completion message.
bool Install(const InstallPlan& example, const std::string& scenario, bool serial, std::int64_t& virtualMs) {
    seqtest::Harness h(serial ? seqtest::Path::Serial : seqtest::Path::Telnet, scenario);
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
    return !h.op.Boxes().empty() && h.op.Boxes().back().text == "バージョンアップが完了しました。";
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
            std::fprintf(stderr, "usage: bench_install [--runs N] [--serial]\n");
            return 2;
        }
    }
    const std::string root = MORVANE_SOURCE_DIR;
    InstallPlan example;
    ScriptedOperator quiet;
    if (!ReadPackage(root + "/examples/package/vx500-240.ini", root, example, quiet)) {
        std::fprintf(stderr, "bench_install: cannot read the example package\n");
        return 1;
    }
    const std::string scenario = ReadFile(root + "/examples/router/normal.ini");

    std::vector<double> seconds;
    std::int64_t virtualMs = 0;
    const long before = PeakKb();
    for (int i = 0; i < runs; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        if (!Install(example, scenario, serial, virtualMs)) {
            std::fprintf(stderr, "bench_install: install %d did not complete\n", i + 1);
            return 1;
        }
        seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    std::sort(seconds.begin(), seconds.end());
    std::printf("whole install of the example package over %s, %d runs\n", serial ? "the serial port" : "telnet",
                runs);
    std::printf("  virtual time per install: %.1f s\n", static_cast<double>(virtualMs) / 1000.0);
    std::printf("  real time per install: min %.3f s, median %.3f s, max %.3f s\n", seconds.front(),
                seconds[seconds.size() / 2], seconds.back());
    std::printf("  peak resident memory: %ld kB (%ld kB before the first install)\n", PeakKb(), before);
    return 0;
}
