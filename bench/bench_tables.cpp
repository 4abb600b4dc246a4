// LoadTables over the packaged tables, and over a generated set ten times larger (every row
// repeated under ten keys). Reports the time per table row; beside it, a plain line split of the
// same files (read, cut at newlines and commas): ratio = LoadTables / the split.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <string_view>
#include <vector>

#include "bench_ratio.h"
#include "engine/FileUtils.h"
#include "foundation/GlobalData.h"
#include "foundation/StaticDataLoader.h"
#include "foundation/TablesManager.h"
#include "foundation/Utility.h"

namespace fs = std::filesystem;

namespace {

fs::path scratch() { return fs::temp_directory_path() / ("tb_bench_tables_" + std::to_string(::getpid())); }

// Writes data/csv of `root` with every keyed row of the packaged tables repeated `times` times
// (keys spread by 10,000,000); returns the keyed rows written.
long makeTables(const fs::path& root, int times) {
    fs::path src = fs::path(TB_PACKAGED_DIR) / "data/csv";
    fs::path dst = root / "data/csv";
    fs::create_directories(dst);
    long rows = 0;
    for (const auto& e : fs::directory_iterator(src)) {
        std::ifstream in(e.path(), std::ios::binary);
        std::ofstream out(dst / e.path().filename(), std::ios::binary);
        std::string line;
        while (std::getline(in, line)) {
            std::string rest = line;
            std::string key = GetNextSection(rest, ',');
            bool keyed = IsNumber(key) && e.path().filename() != "download.csv";
            if (!keyed || times == 1) {
                out << line << '\n';
                rows += IsNumber(key);
                continue;
            }
            for (int i = 0; i < times; ++i) {
                out << (Str2Int(key) + i * 10000000) << ',' << rest << '\n';
                ++rows;
            }
        }
    }
    return rows;
}

long minorFaults() {
    rusage use {};
    getrusage(RUSAGE_SELF, &use);
    return use.ru_minflt;
}

// The baseline: every file of `dir` read whole and cut into lines and fields.
long plainSplit(const fs::path& dir) {
    long fields = 0;
    std::vector<std::string_view> cells;
    for (const auto& e : fs::directory_iterator(dir)) {
        std::ifstream in(e.path(), std::ios::binary);
        std::string line;
        while (std::getline(in, line)) {
            cells.clear();
            std::string_view rest(line);
            for (size_t comma; (comma = rest.find(',')) != std::string_view::npos; rest.remove_prefix(comma + 1))
                cells.push_back(rest.substr(0, comma));
            fields += long(cells.size());
        }
    }
    return fields;
}

void loadTables(benchmark::State& state, int times) {
    fs::path root = scratch() / std::to_string(times);
    fs::remove_all(root);
    long rows = makeTables(root / "packaged", times);
    fs::create_directories(root / "writable");
    auto* fu = eng::FileUtils::getInstance();
    fu->reset();
    fu->setDataRoot((root / "packaged").string());
    fu->setWritablePath((root / "writable").string());
    strWritePath = fu->getWritablePath();
    // Failure lines of tables the package lacks would flood the report.
    std::fflush(stdout);
    int savedFd = ::dup(1);
    int devNull = ::open("/dev/null", O_WRONLY);
    if (devNull >= 0) ::dup2(devNull, 1);
    benchratio::SideBySide side;
    const fs::path csv = root / "packaged/data/csv";
    long faults = 0;
    for (auto _ : state) {
        const long faultsBefore = minorFaults();
        side.ours([] {
            TablesManager tm;
            tm.LoadTables();
            benchmark::DoNotOptimize(tm.GetVecServerSize());
        });
        faults += minorFaults() - faultsBefore;
        state.PauseTiming();
        side.base([&] { benchmark::DoNotOptimize(plainSplit(csv)); });
        state.ResumeTiming();
    }
    side.report(state);
    std::fflush(stdout);
    if (savedFd >= 0) ::dup2(savedFd, 1);
    if (savedFd >= 0) ::close(savedFd);
    if (devNull >= 0) ::close(devNull);
    state.counters["rows"] = static_cast<double>(rows);
    state.counters["ours_faults"] = static_cast<double>(faults) / static_cast<double>(state.iterations());
    state.counters["time_per_row"] =
        benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    fu->reset();
    fs::remove_all(root);
}

void BM_LoadTablesPackaged(benchmark::State& state) { loadTables(state, 1); }
void BM_LoadTablesTenTimes(benchmark::State& state) { loadTables(state, 10); }

// One large table: effect_time.csv's rows repeated under new keys to about 16 MB. Reports the
// heap the loaded table holds per byte of its file (memory_ratio) beside the load's time against
// the plain split of the same file.
void BM_LoadLargeTable(benchmark::State& state) {
    const fs::path root = scratch() / "large";
    fs::remove_all(root);
    const fs::path csv = root / "packaged/data/csv";
    fs::create_directories(csv);
    fs::create_directories(root / "writable");
    {
        std::ifstream in(fs::path(TB_PACKAGED_DIR) / "data/csv/effect_time.csv", std::ios::binary);
        std::vector<std::string> rows;
        for (std::string line; std::getline(in, line);) {
            std::string rest = line;
            if (IsNumber(GetNextSection(rest, ','))) rows.push_back(rest);
        }
        std::ofstream out(csv / "effect_time.csv", std::ios::binary);
        long written = 0;
        for (int key = 1; written < (16 << 20) && !rows.empty(); ++key) {
            const std::string line = std::to_string(key) + ',' + rows[size_t(key) % rows.size()] + '\n';
            out << line;
            written += long(line.size());
        }
    }
    const double fileBytes = double(fs::file_size(csv / "effect_time.csv"));
    auto* fu = eng::FileUtils::getInstance();
    fu->reset();
    fu->setDataRoot((root / "packaged").string());
    fu->setWritablePath((root / "writable").string());
    strWritePath = fu->getWritablePath();
    benchratio::SideBySide side;
    double held = 0;
    for (auto _ : state) {
        auto tm = std::make_unique<TablesManager>();
        const size_t before = mallinfo2().uordblks;
        side.ours([&] { tm->LoadOverlayEffectDataTables(); });
        held = double(mallinfo2().uordblks) - double(before);
        benchmark::DoNotOptimize(tm->GetMapOverlayEffectDataInfo(1));
        state.PauseTiming();
        tm.reset();
        side.base([&] { benchmark::DoNotOptimize(plainSplit(csv)); });
        state.ResumeTiming();
    }
    side.report(state);
    state.counters["file_MB"] = fileBytes / (1 << 20);
    state.counters["memory_ratio"] = held / fileBytes;
    fu->reset();
    fs::remove_all(root);
}

}  // namespace

BENCHMARK(BM_LoadLargeTable)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LoadTablesPackaged)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadTablesTenTimes)->Unit(benchmark::kMillisecond);
