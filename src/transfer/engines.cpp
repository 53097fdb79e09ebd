#include "transfer/engines.h"

namespace {

constexpr int kFailed = 1;

}  // namespace

int RunEngine(_TRANSFER& transfer) {
  if (transfer.direction != kUpload && transfer.direction != kDownload) return kFailed;
  return kFailed;
}
