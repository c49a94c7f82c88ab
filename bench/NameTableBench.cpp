// The name tables of Graphical and DotSceneListener: NameTable (a hash index over entries in
// blocks, sorted on first iteration) against the standard containers that could take its place.
// Each run does what loading a dotScene file and using its Graphical does to one table: adds n
// names in file order (not sorted), finds each once, then walks the table once in name order (as
// Graphical::translate does). std::map is the ordered standard container; std::unordered_map does
// the same work plus a sort of pointers for the ordered walk; AssocVector (a sorted vector) is what
// the tables first were. Prints NameTable's ratio against each of them at every size (at most 1: the
// hand-written table stays only while it is not slower than a standard container). Table_Appended
// fills the table as a Graphical is filled during a load (append(), no look-up per name), so that
// the first find indexes every name at once.
#include <ovra/base/AssocVector.h>
#include <ovra/model/graphics/NameTable.h>

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

using Value = std::pair<void*, bool>;

// Names as exporters write them ("Crate.017"), in file order: grouped by base, counters rising.
const std::vector<std::string>& namesOf(int count) {
    static std::map<int, std::vector<std::string>> made;
    std::vector<std::string>& names = made[count];
    if (names.empty()) {
        static const char* const bases[] = {"Crate", "Barrel", "Lamp_Post", "Tree_Oak", "Rock_Large", "Fence", "Bush"};
        for (int i = 0; i < count; ++i) {
            char name[48];
            std::snprintf(name, sizeof name, "%s.%03d", bases[i % 7], i / 7);
            names.emplace_back(name);
        }
    }
    return names;
}

template <class Table>
void add(Table& table, const std::string& name, const Value& value) {
    table.insert(name, value);
}
template <class Key, class Mapped, class... Rest>
void add(std::map<Key, Mapped, Rest...>& table, const std::string& name, const Value& value) {
    table.emplace(name, value);
}
template <class Key, class Mapped, class... Rest>
void add(std::unordered_map<Key, Mapped, Rest...>& table, const std::string& name, const Value& value) {
    table.emplace(name, value);
}
template <class Key, class Mapped, class... Rest>
void add(boost::container::flat_map<Key, Mapped, Rest...>& table, const std::string& name, const Value& value) {
    table.emplace(name, value);
}

template <class Table>
bool found(const Table& table, const std::string& name) {
    return table.find(name) != nullptr;
}
template <class Key, class Mapped, class... Rest>
bool found(const std::map<Key, Mapped, Rest...>& table, const std::string& name) {
    return table.find(name) != table.end();
}
template <class Key, class Mapped, class... Rest>
bool found(const std::unordered_map<Key, Mapped, Rest...>& table, const std::string& name) {
    return table.find(name) != table.end();
}
template <class Key, class Mapped, class... Rest>
bool found(const boost::container::flat_map<Key, Mapped, Rest...>& table, const std::string& name) {
    return table.find(name) != table.end();
}

// The ordered walk: every container but the unordered one iterates in name order itself.
template <class Table>
std::size_t walkInNameOrder(const Table& table) {
    std::size_t sum = 0;
    for (const auto& entry : table) sum += entry.second.second ? entry.first.size() : 1;
    return sum;
}
template <class Key, class Mapped, class... Rest>
std::size_t walkInNameOrder(const std::unordered_map<Key, Mapped, Rest...>& table) {
    std::vector<const typename std::unordered_map<Key, Mapped, Rest...>::value_type*> order;
    order.reserve(table.size());
    for (const auto& entry : table) order.push_back(&entry);
    std::sort(order.begin(), order.end(), [](const auto* a, const auto* b) { return a->first < b->first; });
    std::size_t sum = 0;
    for (const auto* entry : order) sum += entry->second.second ? entry->first.size() : 1;
    return sum;
}

template <class Table>
void fillFindWalk(benchmark::State& state) {
    const std::vector<std::string>& names = namesOf(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        Table table;
        for (const std::string& name : names) add(table, name, Value(nullptr, true));
        std::size_t hits = 0;
        for (const std::string& name : names) hits += found(table, name) ? 1 : 0;
        if (hits != names.size()) state.SkipWithError("a name was not found");
        benchmark::DoNotOptimize(walkInNameOrder(table));
    }
}

void Table_NameTable(benchmark::State& state) { fillFindWalk<ovra::model::NameTable<Value>>(state); }

void Table_Appended(benchmark::State& state) {
    const std::vector<std::string>& names = namesOf(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        ovra::model::NameTable<Value> table;
        for (const std::string& name : names) table.append(name, Value(nullptr, true));
        std::size_t hits = 0;
        for (const std::string& name : names) hits += found(table, name) ? 1 : 0;
        if (hits != names.size()) state.SkipWithError("a name was not found");
        benchmark::DoNotOptimize(walkInNameOrder(table));
    }
}
void Table_StdMap(benchmark::State& state) { fillFindWalk<std::map<std::string, Value>>(state); }
void Table_StdUnorderedMap(benchmark::State& state) { fillFindWalk<std::unordered_map<std::string, Value>>(state); }
void Table_AssocVector(benchmark::State& state) { fillFindWalk<ovra::AssocVector<std::string, Value>>(state); }

BENCHMARK(Table_NameTable)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(Table_Appended)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(Table_StdMap)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(Table_StdUnorderedMap)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
// A sorted vector moves half of itself on each unsorted insert: 100,000 would take seconds.
BENCHMARK(Table_AssocVector)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    std::vector<char*> args = bench::withInterleavingDefaults(argc, argv);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
    bench::MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char* size : {"1000", "10000", "100000"}) {
        for (const char* other : {"Table_StdMap", "Table_StdUnorderedMap", "Table_AssocVector"}) {
            bench::printRatio(reporter, std::string("Table_NameTable/") + size, std::string(other) + "/" + size, 1.0);
        }
        bench::printRatio(reporter, std::string("Table_Appended/") + size, std::string("Table_StdUnorderedMap/") + size,
                          1.0);
    }
    benchmark::Shutdown();
    return 0;
}
