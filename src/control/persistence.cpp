// What a container stores of the control, and the pages that it may show.
#include "control/member_pattern.h"

namespace {

constexpr DISPID kDispidColumns = 0x15;
constexpr DISPID kDispidScrollRows = 0x5D;
constexpr DISPID kDispidPhoneNumber = 0x72;
constexpr DISPID kDispidProjectFilename = 0x73;
constexpr DISPID kDispidUseTapi = 0x76;

// The scroll-back is allocated at once, and one wrong byte in a stream could ask for gigabytes. Its rows are allocated
// again at each new width, so the limit holds for every width that comes after them, from a stream, from the host or
// from the far end, until the host sets the rows itself.
constexpr long kMostLoadedScrollCells = 8'000'000;

long MostLoadedScrollRows(long columns) { return kMostLoadedScrollCells / std::max(columns, 1L); }

constexpr CLSID kStockFontPage{0x7EBDAAE0, 0x8120, 0x11CF, {0x89, 0x9F, 0x00, 0xAA, 0x00, 0x68, 0x8B, 0x10}};

// A stream holds these values in this order and without their names, so saved forms rely on every line, even on
// Columns being here twice.
constexpr PropertyMapEntry kPropertyMap[] = {
    {L"Enabled", DISPID_ENABLED},
    {L"Settings", 0x01},
    {L"BackColor", 0x02},
    {L"Columns", 0x15, &CLSID_PropTerminal},
    {L"AutoProcess", 0x05},
    {L"AutoScrollColumn", 0x08},
    {L"AutoScrollKeyboard", 0x09},
    {L"AutoScrollRow", 0x0A},
    {L"AutoSize", 0x0C},
    {L"BackSpace", 0x0D},
    {L"CaptureFilename", 0x10},
    {L"CaptureMode", 0x11},
    {L"CDTimeOut", 0x13},
    {L"ColorFilter", 0x14},
    {L"Columns", 0x15, &CLSID_PropTerminal},
    {L"CommEcho", 0x18},
    {L"CommPort", 0x1C, &CLSID_PropCommunications},
    {L"Tracely", 0x1D, &CLSID_PropTracely},
    {L"TracelyInput", 0x1F, &CLSID_PropTracely},
    {L"TracelyOutput", 0x20, &CLSID_PropTracely},
    {L"TracelyProperties", 0x21, &CLSID_PropTracely},
    {L"TracelyWarnings", 0x22, &CLSID_PropTracely},
    {L"TracelyEvents", 0x1E, &CLSID_PropTracely},
    {L"CTSTimeOut", 0x25},
    {L"DialMode", 0x29},
    {L"DialTimeOut", 0x2A},
    {L"DSRTimeOut", 0x2F},
    {L"Echo", 0x31, &CLSID_PropTerminal},
    {L"Emulation", 0x32},
    {L"EndOfLineMode", 0x33},
    {L"ForeColor", 0x36},
    {L"Handshaking", 0x37},
    {L"IgnoreOnComm", 0x39, &CLSID_PropCommunications},
    {L"InBufferSize", 0x3B},
    {L"InputEcho", 0x3E, &CLSID_PropTerminal},
    {L"InputLen", 0x3F},
    {L"InTimeOut", 0x41},
    {L"OutTimeOut", 0x6F},
    {L"LookUpSeparator", 0x45},
    {L"LookUpText", 0x46},
    {L"LookUpTimeOut", 0x47},
    {L"NullDiscard", 0x50},
    {L"OutBufferSize", 0x52},
    {L"ParityReplace", 0x56},
    {L"Rows", 0x59, &CLSID_PropTerminal},
    {L"RThreshold", 0x5A, &CLSID_PropCommunications},
    {L"RTSEnable", 0x5B},
    {L"ScrollRows", kDispidScrollRows, &CLSID_PropTerminal},
    {L"SThreshold", 0x62},
    {L"XferProtocol", 0x67},
    {L"XferStatusDialog", 0x6A},
    {L"Font", DISPID_FONT, &kStockFontPage},
    {L"StatusbarVisible", 0x71},
    {L"ToolbarVisible", 0x70},
    {L"StatusDialog", 0x75},  // DialStatusDialog
    {L"UseTAPI", kDispidUseTapi},
    {L"BorderStyle", 0x77},
    {L"PhoneNumber", kDispidPhoneNumber},
    {L"ProjectFilename", kDispidProjectFilename},
    {L"TracelyTransfer", 0x84, &CLSID_PropTracely},
    {L"AutoZModem", 0x87},
    {L"ResumeMethod", 0x91},
    {nullptr, DISPID_UNKNOWN, &CLSID_PropAbout},
};

const char* DescribeLoadFailure(HRESULT result) {
  switch (result) {
    case E_OUTOFMEMORY:
      return "Not enough memory to load Kel Comm Objects.";
    case E_FAIL:
      return "Failed for some unknown reason.";
    case E_UNEXPECTED:
      return "There was an unexpected error loading the properties of Kel Comm.";
    default:
      return nullptr;
  }
}

}  // namespace

const ControlClass& CKelCommCtl::Class() const {
  static constexpr ControlClass kClass{CLSID_KelComm, DIID__IKelCommEvents, L"Portwright Control", kPropertyMap};
  return kClass;
}

Variant CKelCommCtl::GetForStream(DISPID property) {
  switch (property) {
    // Streams hold the opposite. Property bags do not.
    case kDispidUseTapi:
      return Variant::Boolean(!m_properties.UseTAPI);
    // These two may be null, which not every system's IDispatch tells from empty.
    case kDispidPhoneNumber:
      return Variant(m_properties.PhoneNumber);
    case kDispidProjectFilename:
      return Variant(m_properties.ProjectFilename);
    default:
      return OleControl::GetForStream(property);
  }
}

void CKelCommCtl::PutFromStream(DISPID property, const Variant& value) {
  if (const auto number = property == kDispidUseTapi ? AsLong(value) : std::nullopt) {
    OleControl::PutFromStream(property, Variant::Boolean(*number == 0));
  } else {
    PutLoaded(property, value, [&](const Variant& loaded) {
      OleControl::PutFromStream(property, loaded);
      return S_OK;
    });
  }
}

// The stored rows are cut to the limit at the width there is, and the limit holds at every width after them. A form's
// own rows come after its width, which must not first widen the rows that are there; and `put` sets the rows as the
// host would, which lifts the limit, so they are marked as loaded only after it.
template <class Setter>
HRESULT CKelCommCtl::PutLoaded(DISPID property, const Variant& value, Setter&& put) {
  if (property == kDispidColumns) MarkScrollBackLoaded(true);
  const auto rows = property == kDispidScrollRows ? AsLong(value) : std::nullopt;
  if (!rows) return put(value);
  const HRESULT result = put(Variant(std::min(*rows, MostLoadedScrollRows(GetColumns(GetCommWindow())))));
  MarkScrollBackLoaded(true);
  return result;
}

void CKelCommCtl::MarkScrollBackLoaded(bool isLoaded) {
  m_isScrollBackLoaded = isLoaded;
  PushScrollBackLimit(GetCommWindow());
}

void CKelCommCtl::PushScrollBackLimit(HWND window) const {
  const int most = m_isScrollBackLoaded ? kMostLoadedScrollCells : 0;
  WithRecord(window, [&](tagCOMCTL& comm) { comm.terminal.cMostScrollCells = most; });
}

void CKelCommCtl::HoldLoadedScrollBack(long columns) {
  if (!m_isScrollBackLoaded) return;
  // What is stored is pushed again, after a load and into each new window, so it keeps the limit too.
  const long most = MostLoadedScrollRows(columns);
  m_properties.ScrollRows = std::min(m_properties.ScrollRows, most);
  const HWND window = GetCommWindow();
  if (GetScrollRows(window) > most) SetScrollRows(window, most);
}

template <class Body>
HRESULT CKelCommCtl::RunUnlogged(Body&& body) noexcept {
  return Run([&] {
    const auto loading = WhileLoading();
    return body();
  });
}

// No load fails: a container would drop the control from its form, or refuse the whole form.
STDMETHODIMP CKelCommCtl::Load(IStream* stream) {
  if (!stream) return E_POINTER;
  Run([&] {
    OutputDebugStringA("Load event\n");
    const HRESULT result = RunUnlogged([&] { return OleControl::Load(stream); });
    ApplyProperties();
    if (const char* description = DescribeLoadFailure(result)) Fail(result, description);
  });
  return S_OK;
}

STDMETHODIMP CKelCommCtl::Load(IPropertyBag* bag, IErrorLog* log) {
  if (!bag) return E_POINTER;
  RunUnlogged([&] { return OleControl::Load(bag, log); });
  return S_OK;
}

// A bag is edited by hand, and one wrong number in it could ask for gigabytes just as one in a stream could: its rows
// have the same limit, at its width and at every width after it.
HRESULT CKelCommCtl::PutFromBag(DISPID property, const Variant& value) {
  return PutLoaded(property, value, [&](const Variant& loaded) { return OleControl::PutFromBag(property, loaded); });
}

STDMETHODIMP CKelCommCtl::Save(IStream* stream, BOOL clearDirty) {
  return RunUnlogged([&] { return OleControl::Save(stream, clearDirty); });
}

STDMETHODIMP CKelCommCtl::Save(IPropertyBag* bag, BOOL clearDirty, BOOL saveAll) {
  return RunUnlogged([&] { return OleControl::Save(bag, clearDirty, saveAll); });
}
