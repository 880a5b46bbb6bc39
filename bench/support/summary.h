// Medians and ranges of repeated measurements, and a console reporter that keeps them so
// that a benchmark program can print ratios of medians after its table.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace bench {

struct Summary {
    double median = 0, low = 0, high = 0;
    int count = 0;
};

inline Summary Summarise(std::vector<double> values) {
    Summary s;
    if (values.empty())
        return s;
    std::sort(values.begin(), values.end());
    std::size_t n = values.size();
    s.median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    s.low = values.front();
    s.high = values.back();
    s.count = static_cast<int>(n);
    return s;
}

// Adds the range's ends to a benchmark's statistics, so that they reach the reporter
// even when it is shown aggregates only.
inline void WithRange(benchmark::internal::Benchmark* b) {
    b->ComputeStatistics("min", [](const std::vector<double>& v) {
         return *std::min_element(v.begin(), v.end());
     })->ComputeStatistics("max", [](const std::vector<double>& v) {
        return *std::max_element(v.begin(), v.end());
    });
}

// Keeps each benchmark's time per iteration (real time, in its unit), by function and
// arguments ("BM_Step/1"): every repetition, and the median, min and max aggregates
// where they were computed.
class SummaryReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred)
                continue;
            const auto& name = run.run_name;
            Kept& kept = kept_[name.args.empty() ? name.function_name
                                                 : name.function_name + "/" + name.args];
            kept.unit = benchmark::GetTimeUnitString(run.time_unit);
            if (run.run_type == Run::RT_Iteration) {
                kept.times.push_back(run.GetAdjustedRealTime());
                for (const auto& [name, counter] : run.counters)
                    kept.counters[name].push_back(counter.value);
            } else if (run.aggregate_unit == benchmark::kTime) {
                kept.aggregates[run.aggregate_name] = run.GetAdjustedRealTime();
                for (const auto& [name, counter] : run.counters)
                    kept.counterAggregates[run.aggregate_name][name] = counter.value;
            }
        }
    }

    // The median and range of a benchmark; count 0 when it did not run.
    Summary Of(const std::string& name) const {
        auto it = kept_.find(name);
        if (it == kept_.end())
            return Summary{};
        const Kept& kept = it->second;
        Summary s = Summarise(kept.times);
        auto take = [&](const char* aggregate, double& into) {
            auto a = kept.aggregates.find(aggregate);
            if (a != kept.aggregates.end())
                into = a->second;
        };
        if (kept.aggregates.count("median")) {
            take("median", s.median);
            take("min", s.low);
            take("max", s.high);
            s.count = std::max(s.count, 1);
        }
        return s;
    }

    // "a / b = r", the ratio of the medians, with both medians and ranges; nothing when
    // either did not run.
    void PrintRatio(const std::string& a, const std::string& b) const {
        Summary x = Of(a), y = Of(b);
        if (!x.count || !y.count || y.median == 0)
            return;
        std::string unit = kept_.at(a).unit;
        std::printf("%s / %s = %.2f (medians %.1f [%.1f-%.1f] and %.1f [%.1f-%.1f] %s)\n",
                    a.c_str(), b.c_str(), x.median / y.median, x.median, x.low, x.high, y.median,
                    y.low, y.high, unit.c_str());
    }

    // "a: counter = v [low-high]": the median of the counter over the repetitions and
    // its range, from every repetition or from the aggregates; nothing when it did not run.
    void PrintCounter(const std::string& a, const std::string& counter) const {
        auto it = kept_.find(a);
        if (it == kept_.end())
            return;
        const Kept& kept = it->second;
        Summary s;
        if (kept.counters.count(counter))
            s = Summarise(kept.counters.at(counter));
        auto aggregate = [&](const char* name, double& into) {
            auto found = kept.counterAggregates.find(name);
            if (found != kept.counterAggregates.end() && found->second.count(counter)) {
                into = found->second.at(counter);
                s.count = std::max(s.count, 1);
            }
        };
        aggregate("median", s.median);
        aggregate("min", s.low);
        aggregate("max", s.high);
        if (s.count)
            std::printf("%s: %s = %.2f [%.2f-%.2f]\n", a.c_str(), counter.c_str(), s.median, s.low,
                        s.high);
    }

  private:
    struct Kept {
        std::vector<double> times;
        std::map<std::string, std::vector<double>> counters;
        std::map<std::string, std::map<std::string, double>> counterAggregates;
        std::map<std::string, double> aggregates;
        std::string unit;
    };
    std::map<std::string, Kept> kept_;
};

}  // namespace bench
