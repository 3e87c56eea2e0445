// One run registers every pair, so our code and the references share the machine's state.
#include <benchmark/benchmark.h>

#include "bench/fixtures.h"
#include "engine/runtime/engine.h"

int main(int argc, char** argv) {
    ql::EngineStart(ql::bench::kFrameWidth, ql::bench::kFrameHeight, nullptr);
    ql::bench::RegisterRasterBenchmarks();
    ql::bench::RegisterSceneBenchmarks();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
