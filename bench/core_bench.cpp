// Micro-benchmarks of the core: reading a rules file (bytes per second) and a consultation
// (rules tried per second), also one that may go back (the object table keeping its journal). The
// knowledge bases are made here, through the core's own writers, in the shapes of the peer
// benchmark (bench/compare.sh): a fan of rules about one goal, each with three premises over a pool
// of fact objects, and a chain N rules deep.
#include "files/factsfile.h"
#include "files/rulesfile.h"
#include "inference/consultation.h"
#include "inference/engine.h"
#include "kb/kb.h"
#include "kb/text.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <sys/stat.h>

namespace {

using namespace kb::literals;

std::string ScratchFile(const std::string& name) {
    return (std::filesystem::temp_directory_path() / ("kbbench-" + name)).string();
}

void ResetAll() {
    kb::ClearRules();
    kb::ClearObjects();
    kb::ExplanationLog().clear();
}

int FanPool(int n) {
    return std::max(10, n / 10);
}

// Every pool object holds the value v0 at 90.
void FanFacts(int n) {
    for (int o = 0; o < FanPool(n); ++o)
        kb::AddFact(kb::Name("f" + std::to_string(o)), kb::Name("v0"), 90);
}

// N rules about "g": rule i tests three of the pool objects f0..f{pool-1} for values v0..v3 and
// concludes g = w{i % 10} at certainty 1, so that every rule is tried; about a quarter of the
// premises hold.
void MakeFan(int n) {
    ResetAll();
    const int pool = FanPool(n);
    for (int i = 0; i < n; ++i) {
        kb::Rule r;
        r.Name = std::to_string(i + 1);
        for (int j = 0; j < 3; ++j) {
            const int o = (i * 7 + j * 13) % pool;
            r.Prems.push_back(
                {kb::Name("f" + std::to_string(o)), kb::Name("v" + std::to_string((i + j) % 4))});
        }
        r.Cons.push_back({kb::Name("g"), kb::Name("w" + std::to_string(i % 10)), 1});
        kb::AppendRule(std::move(r));
    }
    for (int o = 0; o < pool; ++o)
        kb::AddFact(kb::Name("f" + std::to_string(o)), kb::Name("v0"), 90);
}

void ChainFacts(int) {
    kb::AddFact(kb::Name("o0"), kb::Name("v"), 100);
}

// Rule i: if o{i-1} = v then o{i} = v, certainty 99; the fact o0 = v at 100.
void MakeChain(int n) {
    ResetAll();
    for (int i = 1; i <= n; ++i) {
        kb::Rule r;
        r.Name = std::to_string(i);
        r.Prems.push_back({kb::Name("o" + std::to_string(i - 1)), kb::Name("v")});
        r.Cons.push_back({kb::Name("o" + std::to_string(i)), kb::Name("v"), 99});
        kb::AppendRule(std::move(r));
    }
    ChainFacts(n);
}

std::size_t FileSize(const std::string& path) {
    struct stat st {};
    stat(path.c_str(), &st);
    return static_cast<std::size_t>(st.st_size);
}

void BM_ReadRules(benchmark::State& state) {
    const auto n = static_cast<int>(state.range(0));
    MakeFan(n);
    const std::string path = ScratchFile("read.rul");
    kb::WriteRules(path);
    const std::size_t bytes = FileSize(path);
    for (auto _ : state) {
        state.PauseTiming();
        ResetAll();
        state.ResumeTiming();
        kb::ReadRules(path);
        benchmark::DoNotOptimize(kb::RuleCount());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes * state.iterations()));
    std::filesystem::remove(path);
}
BENCHMARK(BM_ReadRules)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Counts the rules tried while it listens.
struct RuleCounter : kb::SearchListener {
    std::int64_t tried = 0;
    void RuleTried(kb::Name, std::int32_t) override { ++tried; }
};

// The consultation as Consult runs it, or one that may go back.
template <kb::Consultation::GoingBack Back> kb::ConsultResult ConsultTo(const char* goal) {
    kb::Consultation c(goal, Back);
    while (c.Asking())
        c.Answer("");
    return c.Result();
}

template <void (*Make)(int), void (*Facts)(int), const char* Goal,
          kb::Consultation::GoingBack Back = kb::Consultation::GoingBack::Never>
void BM_Consult(benchmark::State& state) {
    Make(static_cast<int>(state.range(0)));
    RuleCounter counter;
    kb::AddSearchListener(counter);
    for (auto _ : state) {
        state.PauseTiming();
        kb::ClearFacts();
        Facts(static_cast<int>(state.range(0)));
        state.ResumeTiming();
        benchmark::DoNotOptimize(
            Back == kb::Consultation::GoingBack::Never ? kb::Consult(Goal) : ConsultTo<Back>(Goal));
    }
    kb::RemoveSearchListener(counter);
    state.counters["rules_tried"] =
        benchmark::Counter(static_cast<double>(counter.tried), benchmark::Counter::kIsRate);
}

constexpr char kFanGoal[] = "g";
constexpr char kChainGoal[] = "o100000";
BENCHMARK(BM_Consult<MakeFan, FanFacts, kFanGoal>)
    ->Name("BM_ConsultFan")
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Consult<MakeChain, ChainFacts, kChainGoal>)
    ->Name("BM_ConsultChain")
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);
constexpr auto kMayGoBack = kb::Consultation::GoingBack::Allowed;
BENCHMARK(BM_Consult<MakeFan, FanFacts, kFanGoal, kMayGoBack>)
    ->Name("BM_ConsultFanMayGoBack")
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Consult<MakeChain, ChainFacts, kChainGoal, kMayGoBack>)
    ->Name("BM_ConsultChainMayGoBack")
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
