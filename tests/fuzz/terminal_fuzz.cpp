// Mixes bytes with all that a host can do to the screen, in between and from inside the window's messages.
// Sources: src/terminal/*.cpp
#include <fuzzer/FuzzedDataProvider.h>

#include <climits>
#include <cstdlib>
#include <functional>
#include <tuple>

#include "terminal/interpreters.h"
#include "terminal/selection.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

// Repainting and row painting do nothing here. Captured bytes, traces and echo changes are
// gathered in one string, so their order counts too when two screens are compared.
struct StubScreen final : ScreenModel {
  void PostRepaint() override {}
  void FlushDirtyRows() override { CallHost(); }
  void PaintRows(int, int) override {}
  void Redraw() override { CallHost(); }
  void OnRowsMoved(int, int) override { CallHost(); }
  void OnSizeChanged() override { CallHost(); }
  void WriteCapture(std::string_view bytes) override { effects += bytes; }
  void Trace(const std::string& line) override { effects += line; }
  void SetLocalEcho(bool on) override { effects += on ? '+' : '-'; }
  void OnPlanesAllocated() override {}

  void CallHost() {
    // The action is taken out of the field before it runs, so it runs at most once for each time
    // it is set, and a callback that it causes itself finds nothing to call. Without that it could
    // recurse without end.
    if (const auto action = std::exchange(host, nullptr)) action();
  }

  // The tuple holds references, so it compares the screens as they are at that moment and copies
  // no planes.
  auto State() const {
    return std::tie(lpScreenChars, lpScreenAttrs, lpScrollChars, lpScrollAttrs, nCursorRow, nCursorColumn, nAttribute,
                    fPendingWrap, replies, effects);
  }

  std::function<void()> host;
  std::string effects;
};

using TextFunction = int (*)(const ScreenModel&, char*, int);

// A null buffer of size 0 asks for the whole length. With a size of 4, a text of 3 must come back
// as 3, while a text of 10 must be cut to at most 4, with the null right after it.
void CheckText(const ScreenModel& screen, TextFunction text, int size) {
  std::vector<char> buffer(size + 1);
  const int length = text(screen, buffer.data(), size + 1);
  const int whole = text(screen, nullptr, 0);
  Require(length <= size && buffer[length] == '\0' && (whole > size ? length < whole : length == whole));
}

void CheckInvariants(const ScreenModel& screen) {
  Require(screen.nCursorRow >= 0 && screen.nCursorRow < screen.cRows);
  // Unlike the row, the column may equal its count, one past the last cell.
  Require(screen.nCursorColumn >= 0 && screen.nCursorColumn <= screen.cColumns);
  // Negative rows lie in the scroll-back: with 3 scroll rows and 5 screen rows, a selection stays
  // within -3 to 4.
  Require(screen.nSelStartRow >= -screen.cScrollRows && screen.nSelEndRow < screen.cRows);
  Require(TermSelectionLength(screen) >= 0);
  Require(!screen.HasPlanes() || std::ssize(screen.lpScreenAttrs) == screen.CellAt(screen.cRows, 0));
  Require(!screen.HasPlanes() || std::ssize(screen.lpScrollAttrs) == screen.CellAt(screen.cScrollRows, 0));
}

// Small, so that the edges are near, or one of the values at which arithmetic goes wrong.
int TakeNumber(FuzzedDataProvider& input) {
  // The draw of 50 never comes back as itself: it stands for a pick from the list.
  const int value = input.ConsumeIntegralInRange(-8, 50);
  return value < 50 ? value : input.PickValueInArray({132, 65535, 65536, 1 << 30, INT_MAX, INT_MIN});
}

using Action = std::function<void(StubScreen&)>;

// Both numbers are drawn here and copied into the action, so it does the same on each screen and
// each time it runs.
Action TakeHostAction(FuzzedDataProvider& input) {
  const int kind = input.ConsumeIntegralInRange(0, 11);
  const int a = TakeNumber(input);
  const int b = TakeNumber(input);
  return [=](StubScreen& screen) {
    if (kind == 0) TermResize(screen, a, b);
    if (kind == 1) TermSetScrollRows(screen, a == 65535 || a == 65536 ? 3 : a);  // those are valid, and only slow
    // The remainder keeps the sign, so -8 gives -2 and negative modes are tried as well.
    if (kind == 2) screen.nEmulation = a % 6;
    if (kind == 3) screen.nEndOfLineMode = a % 5;
    if (kind == 4) std::tie(screen.nBackSpace, screen.nAttribute) = std::tuple(a % 2, b);
    if (kind == 5) screen.nCaptureMode = a % 2 ? kCaptureVisible : kCaptureStandard;
    if (kind == 6) TermSelect(screen, a, b, b, a);
    if (kind == 7) TermSetSelectionStart(screen, a);
    if (kind == 8) TermSetSelectionLength(screen, a);
    // The mask keeps the index within 0 to 255 for negative numbers too: -8 becomes 248.
    if (kind == 9) screen.abTranslate[a & 0xFF] = static_cast<unsigned char>(b);
    if (kind == 10) TermFreePlanes(screen);
    if (kind == 11) {
      for (const TextFunction text : {TermContents, TermScrollContents, TermSelectionText}) {
        CheckText(screen, text, a & 0xFF);
      }
    }
  };
}

}  // namespace

// One screen gets each text whole and the other byte by byte, and they have to agree. A third is meddled with.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  StubScreen whole, split, meddled;
  const int emulation = input.ConsumeIntegralInRange<int>(kEmulationTty, kEmulationVt100);
  for (StubScreen* screen : {&whole, &split, &meddled}) {
    screen->nEmulation = emulation;
    TermResize(*screen, 10, 5);
  }
  while (input.remaining_bytes() > 0) {
    const std::string text = input.ConsumeRandomLengthString(64);
    const Action action = TakeHostAction(input);
    InterpretBytes(whole, text);
    for (const char& byte : text) InterpretBytes(split, {&byte, 1});
    // This has to come before the action and before the effects are cleared, so that it judges the
    // text alone.
    Require(whole.State() == split.State());

    // The action and then the same text run from inside the first callback that the outer text
    // causes, which nests one interpretation in another.
    meddled.host = [&] {
      action(meddled);
      InterpretBytes(meddled, text);
    };
    InterpretBytes(meddled, text);
    // A text that caused no callback leaves the action set, and it would otherwise run nested in
    // the direct call below.
    meddled.host = nullptr;

    for (StubScreen* screen : {&whole, &split, &meddled}) {
      CheckInvariants(*screen);
      // The whole and the split screen get the same action, so they still have to agree after the
      // next text.
      action(*screen);
      CheckInvariants(*screen);
      screen->effects.clear();
    }
  }
  return 0;
}
