// Report definitions with their nested filter, view and sort lists, the field list, and the
// matrix and vector, read from arbitrary bytes as LOAD reads a record file and as a package is
// unpacked. The first byte picks the class, the form and whether a password is set. Nothing may
// crash, hang or allocate beyond the input; an object that was read whole must store (or pack) and
// read back to a stable form after one round.
#include <cstddef>
#include <cstdint>

#include "classlib/script/cls_MathMatrix.h"
#include "classlib/script/cls_MathVector.h"
#include "classlib/script/cls_Report.h"
#include "classlib/script/cls_ReportField.h"
#include "fuzz/RecordFuzz.h"

using namespace zrv;
using namespace zrv::stavik;

namespace {

Ref<tmp_Data> reportModelOfKind(uint8_t kind) {
  switch (kind % 8) {
    case 0:
    case 1: return make<cls_Report>();
    case 2: return make<cls_ReportFilters>();
    case 3: return make<cls_ReportViews>();
    case 4: return make<cls_ReportFields>();
    case 5: return make<cls_ReportFilter>();
    case 6: return make<cls_MathMatrix>();
    default: return make<cls_MathVector>();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzzing::fuzzDataModel(data, size, reportModelOfKind);
}
