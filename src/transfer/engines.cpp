#include "transfer/engines.h"

#include "transfer/kermit/kermit.h"
#include "transfer/xyzmodem/zmodem.h"

namespace {

constexpr int kFailed = 1;

}  // namespace

int RunEngine(_TRANSFER& transfer) {
  if (transfer.direction != kUpload && transfer.direction != kDownload) return kFailed;
  if (transfer.protocol >= kProtocolXModem && transfer.protocol <= kProtocolZModem) {
    CZModem engine(transfer);
    return transfer.direction == kUpload ? engine.ZModemSend(transfer.protocol)
                                         : engine.ZModemReceive(transfer.protocol);
  }
  if (transfer.protocol != kProtocolKermit) return kFailed;
  return transfer.direction == kUpload ? KermitSend(transfer) : KermitReceive(transfer);
}
