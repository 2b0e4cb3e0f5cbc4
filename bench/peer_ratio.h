// Pair, RatioReporter: a benchmark's report closed by our time against its peer's.
#pragma once
// The console report of a benchmark program, closed by how each of our cases compares with
// its peer timed in the same run: "ours / peer: 1.08 (goal at most 1.3)".
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace benchpeer {

struct Pair {
    std::string ours, peer;  // benchmark names as registered, without "/real_time"
    double goal;             // the ratio ours / peer should stay under
};

class RatioReporter : public benchmark::ConsoleReporter {
  public:
    explicit RatioReporter(std::vector<Pair> pairs)
        : ConsoleReporter(::isatty(::fileno(stdout)) ? OO_Defaults : OO_Tabular),
          pairs_(std::move(pairs)) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            if (r.run_type != Run::RT_Iteration || r.iterations <= 0 || r.error_occurred) continue;
            Seconds& s = seconds_[r.run_name.function_name];
            s.total += r.real_accumulated_time;
            s.iterations += static_cast<double>(r.iterations);
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        for (const Pair& p : pairs_) {
            auto a = seconds_.find(p.ours), b = seconds_.find(p.peer);
            if (a == seconds_.end() || b == seconds_.end() || b->second.total <= 0) continue;
            const double ours = a->second.total / a->second.iterations,
                         peer = b->second.total / b->second.iterations;
            std::printf("%s / %s: %.2f (%.1f ms / %.1f ms; goal at most %.1f)\n", p.ours.c_str(),
                        p.peer.c_str(), ours / peer, ours * 1e3, peer * 1e3, p.goal);
        }
        std::fflush(stdout);
    }

  private:
    struct Seconds {
        double total = 0, iterations = 0;
    };
    std::vector<Pair> pairs_;
    std::map<std::string, Seconds> seconds_;
};

}  // namespace benchpeer
