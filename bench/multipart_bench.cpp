// How long the multipart/form-data reader takes per size of body, for bodies that are hard for a
// general substring search: a part of one byte repeated (the boundary's own character), a part of
// near-boundaries, and header lines without end. The time per byte should not grow with the size.
//   build/release/bench/multipart_bench
#include <benchmark/benchmark.h>

#include <QByteArray>

#include "service/multipart.h"

namespace {

using caption::service::parseMultipart;

const QByteArray kBoundary(70, '-');
const QByteArray kHeader = "multipart/form-data; boundary=" + kBoundary;

QByteArray body(int kind, qsizetype size) {
  const QByteArray open = "--" + kBoundary + "\r\nContent-Disposition: form-data; name=file\r\n\r\n";
  QByteArray out = open;
  switch (kind) {
    case 0:  // the boundary's character repeated, then the closing boundary
      out += 'x' + QByteArray(size, '-') + "\r\n--" + kBoundary + "--";
      break;
    case 1:  // CR LF and the boundary less its last character, again and again; no closing boundary
      while (out.size() < size) out += "\r\n--" + kBoundary.chopped(1) + "x";
      break;
    default:  // header lines, never a blank one
      out = "--" + kBoundary + "\r\n";
      while (out.size() < size) out += "X: y\r\n";
      break;
  }
  return out;
}

void BM_Multipart(benchmark::State& state) {
  const QByteArray input = body(int(state.range(0)), qsizetype(state.range(1)));
  for (auto _ : state) benchmark::DoNotOptimize(parseMultipart(kHeader, input));
  state.SetBytesProcessed(int64_t(state.iterations()) * input.size());
}
BENCHMARK(BM_Multipart)->ArgsProduct({{0, 1, 2}, {1 << 16, 1 << 20, 1 << 24}})->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
