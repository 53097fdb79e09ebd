// How a transfer reports to its comm object, and reaches the window's thread.
#pragma once

#include "transfer/runtime/transfer_state.h"

// The code is an XferCallbackCode; those of the dialog are for the window's thread.
LRESULT TransferNotify(TransferOwner& owner, TransferEpoch epoch, WPARAM code, LPARAM argument);

// The registered message that brings a code and its argument to TransferNotify.
UINT TransferMessage();

// What else has to happen on the window's thread. A step carries nothing but its epoch, so it does no harm when it
// arrives after the sender has stopped waiting for it.
enum TransferStep {
  kStepRaiseEvent,
  kStepRaiseEventAndSignal,  // sets eventHandled afterwards
  kStepSucceed,
  kStepFail,
  kStepShowDialog,
  kStepRefreshDialog,
  kStepEnableParent,
  kStepReportCutOff,
  // In any epoch.
  kStepCloseDialog,
  kStepResumeReceiving,
};

UINT TransferStepMessage();
void OnTransferStep(TransferOwner& owner, TransferEpoch epoch, WPARAM step);

// For a host with a callback, here and now; otherwise on the window's thread, and waited for.
void TakeStepWhereEventsGo(TransferOwner& owner, TransferEpoch epoch, TransferStep step);
