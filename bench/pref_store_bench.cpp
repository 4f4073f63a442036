// Save store latency: a write against a bare pwrite + fdatasync of the same bytes on the same disk,
// and a read. Goals: write p50 and p99 within 1.5x of the bare write, read under 5 us.
//
// The files live in a temporary directory under $STUNTLINE_BENCH_DIR, else the current directory
// (not /tmp, which may be a RAM disk); run it from the build directory.

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/platform/Log.h"
#include "engine/platform/SqlitePrefStore.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

class BenchDir {
public:
    BenchDir() {
        const char* base = std::getenv("STUNTLINE_BENCH_DIR");
        std::string pattern = (fs::path(base != nullptr ? base : ".") / "pref_store_bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            std::perror("mkdtemp");
            std::exit(1);
        }
        path_ = fs::absolute(pattern);
        struct statfs info {};
        if (statfs(path_.c_str(), &info) == 0 && info.f_type == TMPFS_MAGIC)
            std::fprintf(stderr, "warning: %s is on a RAM disk; the write figures say nothing about a disk\n",
                         path_.c_str());
    }
    ~BenchDir() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

BenchDir& bench_dir() {
    static BenchDir dir;
    return dir;
}

engine::Log& quiet_log() {
    static engine::Log log;
    return log;
}

// The keys the game keeps, so that lookups walk a realistically filled table.
void fill(engine::PrefStore& store) {
    for (const char* key : {"Coins", "Player", "OpenedLevel", "PlayedLevel", "Levelbtn", "Rate", "LevelAnalytics",
                            "MainSceneCarSelectionCheck", "newconsent"})
        store.write(key, 1);
    for (int car = 0; car < 10; ++car) store.write("Player" + std::to_string(car), 1);
}

// A store in a later session: it has been used and reopened, as after any earlier launch of the game.
engine::SqlitePrefStore& used_store() {
    static std::unique_ptr<engine::SqlitePrefStore> store = [] {
        auto file = bench_dir().path() / "used" / "prefs.sqlite";
        fs::create_directories(file.parent_path());
        {
            engine::SqlitePrefStore first(file, quiet_log());
            fill(first);
            for (std::int32_t i = 0; i < 1500; ++i) first.write("Coins", i);
        }
        return std::make_unique<engine::SqlitePrefStore>(file, quiet_log());
    }();
    return *store;
}

class BareFile {
public:
    explicit BareFile(const fs::path& path) {
        fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        std::vector<char> block(4096, 0);
        if (fd_ < 0 || ::pwrite(fd_, block.data(), block.size(), 0) != static_cast<ssize_t>(block.size()) ||
            ::fdatasync(fd_) != 0) {
            std::perror("bare file");
            std::exit(1);
        }
    }
    ~BareFile() { ::close(fd_); }
    // The same bytes as the store's write: the key and the value.
    void write(const std::string& key, std::int32_t value) {
        char bytes[64];
        std::memcpy(bytes, key.data(), key.size());
        std::memcpy(bytes + key.size(), &value, sizeof value);
        const auto size = key.size() + sizeof value;
        if (::pwrite(fd_, bytes, size, 0) != static_cast<ssize_t>(size) || ::fdatasync(fd_) != 0) std::abort();
    }

private:
    int fd_ = -1;
};

double micros(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

double percentile(std::vector<double> samples, double p) {
    if (samples.empty()) return 0;
    auto at = static_cast<std::size_t>(p * static_cast<double>(samples.size() - 1));
    std::nth_element(samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(at), samples.end());
    return samples[at];
}

// Alternates a store write with a bare write so that both meet the same disk weather.
void write_against_bare(benchmark::State& state, engine::SqlitePrefStore& store, const fs::path& bare_path) {
    BareFile bare(bare_path);
    const std::string key = "Coins";
    std::vector<double> store_us;
    std::vector<double> bare_us;
    std::int32_t value = 0;
    for (auto _ : state) {
        ++value;
        auto t0 = Clock::now();
        store.write(key, value);
        auto t1 = Clock::now();
        bare.write(key, value);
        auto t2 = Clock::now();
        store_us.push_back(micros(t1 - t0));
        bare_us.push_back(micros(t2 - t1));
    }
    const double store_p50 = percentile(store_us, 0.50), store_p99 = percentile(store_us, 0.99);
    const double bare_p50 = percentile(bare_us, 0.50), bare_p99 = percentile(bare_us, 0.99);
    state.counters["store_p50_us"] = store_p50;
    state.counters["store_p99_us"] = store_p99;
    state.counters["bare_p50_us"] = bare_p50;
    state.counters["bare_p99_us"] = bare_p99;
    state.counters["ratio_p50"] = bare_p50 > 0 ? store_p50 / bare_p50 : 0;
    state.counters["ratio_p99"] = bare_p99 > 0 ? store_p99 / bare_p99 : 0;
}

void BM_WriteAgainstBareFdatasync(benchmark::State& state) {
    write_against_bare(state, used_store(), bench_dir().path() / "used" / "bare.bin");
}
BENCHMARK(BM_WriteAgainstBareFdatasync)->Iterations(3000)->UseRealTime()->Unit(benchmark::kMicrosecond);

// The first writes into a brand-new store, while its write-ahead log file is still growing.
void BM_WriteAgainstBareFdatasync_NewStore(benchmark::State& state) {
    static int runs = 0;
    auto dir = bench_dir().path() / ("new-" + std::to_string(++runs));
    fs::create_directories(dir);
    engine::SqlitePrefStore store(dir / "prefs.sqlite", quiet_log());
    fill(store);
    write_against_bare(state, store, dir / "bare.bin");
}
BENCHMARK(BM_WriteAgainstBareFdatasync_NewStore)->Iterations(500)->UseRealTime()->Unit(benchmark::kMicrosecond);

// A launch and a clean exit of a used store: its checks, the log's owner recorded in the file, the
// first write and the closing checkpoint; against one bare write, as a count of syncs' worth.
void BM_OpenWriteClose(benchmark::State& state) {
    const auto dir = bench_dir().path() / "launches";
    fs::create_directories(dir);
    { engine::SqlitePrefStore first(dir / "prefs.sqlite", quiet_log()); fill(first); }
    BareFile bare(dir / "bare.bin");
    std::vector<double> store_us, bare_us;
    std::int32_t value = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        {
            engine::SqlitePrefStore store(dir / "prefs.sqlite", quiet_log());
            store.write("Coins", ++value);
        }
        auto t1 = Clock::now();
        bare.write("Coins", value);
        auto t2 = Clock::now();
        store_us.push_back(micros(t1 - t0));
        bare_us.push_back(micros(t2 - t1));
    }
    const double store_p50 = percentile(store_us, 0.50), bare_p50 = percentile(bare_us, 0.50);
    state.counters["store_p50_us"] = store_p50;
    state.counters["bare_p50_us"] = bare_p50;
    state.counters["ratio_p50"] = bare_p50 > 0 ? store_p50 / bare_p50 : 0;
}
BENCHMARK(BM_OpenWriteClose)->Iterations(100)->UseRealTime()->Unit(benchmark::kMillisecond);

void read_bench(benchmark::State& state, const std::string& key) {
    auto& store = used_store();
    std::vector<double> samples;
    samples.reserve(1 << 20);
    for (auto _ : state) {
        auto t0 = Clock::now();
        benchmark::DoNotOptimize(store.read(key));
        auto t1 = Clock::now();
        if (samples.size() < samples.capacity()) samples.push_back(micros(t1 - t0));
    }
    state.counters["p50_us"] = percentile(samples, 0.50);
    state.counters["p99_us"] = percentile(samples, 0.99);
}

void BM_Read(benchmark::State& state) { read_bench(state, "OpenedLevel"); }
BENCHMARK(BM_Read)->Unit(benchmark::kMicrosecond);

void BM_ReadNeverWritten(benchmark::State& state) { read_bench(state, "Player42"); }
BENCHMARK(BM_ReadNeverWritten)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
