// Releasing owners: what handing children to the thread's release queue costs against plain
// recursive destruction of the same objects (a chain whose destructors drop the next link
// directly; only possible while the chain fits on the stack, which in the unoptimised sanitizer
// build holds about 2,000 links), and what it costs in the library's own owners: a chain of
// property lists and the attribute lists of parsed XML (flat lists of text values, where nothing
// is queued).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/BenchSize.h"
#include "classlib/data/cls_Propertylist.h"
#include "classlib/data/cls_XMLTag.h"
#include "platform/Declare.h"
#include "platform/Release.h"

using namespace zrv;
using namespace zrv::stavik;


// The peer: a node that drops its successor in its destructor, one stack frame per link.
class PlainNode : public Object {
  ZRV_OBJECT(PlainNode)
 public:
  Ref<PlainNode> next;
};
ZRV_CLASS(PlainNode, "ZRV_Bench", ClassKind::NotCreatable, "") {}

// The same node handing its successor to the release queue.
class QueuedNode : public Object {
  ZRV_OBJECT(QueuedNode)
 public:
  ~QueuedNode() override { releaseLater(std::move(next)); }
  Ref<QueuedNode> next;
};
ZRV_CLASS(QueuedNode, "ZRV_Bench", ClassKind::NotCreatable, "") {}

namespace {

template <class Node>
std::shared_ptr<Node> chain(int64_t n) {
  auto head = std::make_shared<Node>();
  Node* tail = head.get();
  for (int64_t i = 1; i < n; ++i) {
    tail->next = std::make_shared<Node>();
    tail = tail->next.get();
  }
  return head;
}

template <class Node>
void BM_ReleaseChain(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto head = chain<Node>(state.range(0));
    state.ResumeTiming();
    head.reset();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK_TEMPLATE(BM_ReleaseChain, PlainNode)->Arg(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_ReleaseChain, QueuedNode)->Arg(2000)->Arg(benchSize(1000000))->Unit(benchmark::kMicrosecond);

void BM_ReleasePropertylistChain(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto head = make<cls_Propertylist>();
    Ref<cls_Propertylist> tail = head;
    for (int64_t i = 1; i < state.range(0); ++i) {
      auto next = make<cls_Propertylist>();
      tail->set("child", Variant(next));
      tail = std::move(next);
    }
    tail.reset();
    state.ResumeTiming();
    head.reset();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_ReleasePropertylistChain)->Arg(benchSize(10000))->Arg(benchSize(100000))->Unit(benchmark::kMicrosecond);

// A parsed listing of 2,000 tags with four text attributes each: building and releasing it.
void BM_ParseAndReleaseListing(benchmark::State& state) {
  std::string doc = "<directory path=\"C:\\zrv\\\">";
  for (int i = 0; i < 2000; ++i)
    doc += "<updatetag name=\"file" + std::to_string(i) + ".dll\" version=\"3.1.1\" size=\"" + std::to_string(i) +
           "\" date=\"2004-05-01\" />";
  doc += "</directory>";
  for (auto _ : state) {
    auto tag = make<cls_XMLTag>();
    benchmark::DoNotOptimize(tag->PARSE(doc));
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 2000);
}
BENCHMARK(BM_ParseAndReleaseListing)->Unit(benchmark::kMicrosecond);

}  // namespace
