#include "com/property_page.h"

#include "com/automation_types.h"
#include "platform/format.h"
#include "platform/module.h"
#include "platform/scope.h"

namespace {

std::wstring_view ResourceText(int id) {
  // With no room to copy to, it gives a pointer into the resource.
  const wchar_t* text = L"";
  const int length = LoadStringW(LibraryInstance(), id, reinterpret_cast<wchar_t*>(&text), 0);
  return {length > 0 ? text : L"", static_cast<size_t>(length)};
}

// In pixels, which depend on the template's font as only the dialog manager knows.
SIZE MeasureDialog(int templateId) {
  // A page needs a parent, and the dialog functions are not documented to take HWND_MESSAGE.
  const HWND parent = CreateWindowExA(0, "Static", "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  const ScopeExit destroyBoth([&] { DestroyWindow(parent); });
  const HWND dialog = CreateDialogParamA(LibraryInstance(), MAKEINTRESOURCEA(templateId), parent, nullptr, 0);
  if (!dialog) throw ComError(LastErrorResult());
  RECT client{};
  GetClientRect(dialog, &client);
  return {client.right, client.bottom};
}

// The dialog manager steps from the focused item through the frame's items until it is back at that one. It would never
// get back, and hang, if it stepped out of the page but not into the page's parent.
void FitTabOrderToParent(HWND page) {
  const HWND parent = GetParent(page);
  if (!(GetWindowLongA(parent, GWL_STYLE) & WS_CHILD) || (GetWindowLongA(parent, GWL_EXSTYLE) & WS_EX_CONTROLPARENT))
    return;
  SetWindowLongA(page, GWL_STYLE, GetWindowLongA(page, GWL_STYLE) & ~DS_CONTROL);
  SetWindowLongA(page, GWL_EXSTYLE, GetWindowLongA(page, GWL_EXSTYLE) & ~WS_EX_CONTROLPARENT);
}

bool IsChange(UINT code, HWND item) {
  if (code == BN_CLICKED) return (SendMessageA(item, WM_GETDLGCODE, 0, 0) & DLGC_BUTTON) != 0;
  return code == EN_CHANGE || code == CBN_SELCHANGE || code == CBN_EDITCHANGE;
}

// Keys that close the frame or turn its pages, which the page's own dialog would swallow.
bool IsFrameKey(const MSG& message) {
  if (message.message != WM_KEYDOWN) return false;
  const WPARAM key = message.wParam;
  if (GetKeyState(VK_CONTROL) < 0) return key == VK_TAB || key == VK_PRIOR || key == VK_NEXT;
  const bool isListOpen = SendMessageA(message.hwnd, CB_GETDROPPEDSTATE, 0, 0) ||
                          SendMessageA(GetParent(message.hwnd), CB_GETDROPPEDSTATE, 0, 0);
  return (key == VK_RETURN || key == VK_ESCAPE) && !isListOpen;
}

}  // namespace

STDMETHODIMP PropertyPage::SetPageSite(IPropertyPageSite* site) {
  if (site && m_site) return E_UNEXPECTED;
  m_site = ComPtr(site);
  return S_OK;
}

STDMETHODIMP PropertyPage::Activate(HWND parent, const RECT* bounds, BOOL /*isModal*/) {
  if (!bounds) return E_POINTER;
  if (Window()) return E_UNEXPECTED;
  if (!Create(parent)) return LastErrorResult();
  FitTabOrderToParent(Window());
  return Move(bounds);
}

STDMETHODIMP PropertyPage::Deactivate() {
  Destroy();
  m_isDirty = false;
  return S_OK;
}

STDMETHODIMP PropertyPage::GetPageInfo(PROPPAGEINFO* result) {
  if (!result) return E_POINTER;
  *result = {sizeof(PROPPAGEINFO), nullptr, {}, nullptr, nullptr, 0};
  return ComBoundary([&] {
    result->size = MeasureDialog(m_description.dialog);
    result->pszTitle = NewTaskString(ResourceText(m_description.title));
    result->pszDocString = NewTaskString(ResourceText(m_description.docString));
    result->pszHelpFile = NewTaskString(ResourceText(m_description.helpFile));
  });
}

STDMETHODIMP PropertyPage::SetObjects(ULONG count, IUnknown** objects) {
  if (count > 0 && !objects) return E_POINTER;
  return ComBoundary([&] {
    std::vector<ComPtr<IUnknown>> given;
    for (IUnknown* object : std::span(objects, count)) {
      if (object) given.emplace_back(object);
    }
    m_objects.swap(given);
    // A designer's frame stays open while the selection changes.
    if (Window()) Load();
  });
}

STDMETHODIMP PropertyPage::Show(UINT command) {
  if (!Window()) return E_UNEXPECTED;
  ShowWindow(Window(), command);
  return S_OK;
}

STDMETHODIMP PropertyPage::Move(const RECT* bounds) {
  if (!bounds) return E_POINTER;
  if (!Window()) return E_UNEXPECTED;
  MoveWindow(Window(), bounds->left, bounds->top, bounds->right - bounds->left, bounds->bottom - bounds->top, TRUE);
  return S_OK;
}

STDMETHODIMP PropertyPage::Apply() {
  const ComPtr keepAlive(this);
  return ComBoundary([&] {
    OutputDebugStringA(Format("%s::Apply\n", m_description.className).c_str());
    for (const ComPtr<IUnknown>& object : std::vector(m_objects)) {
      // Without its dialog a page has no values, and would write empty ones.
      if (Window()) WithoutThrowing([&] { ApplyTo(*object); });
    }
    SetDirty(false);
  });
}

STDMETHODIMP PropertyPage::TranslateAccelerator(MSG* message) {
  if (!message) return E_POINTER;
  if (!Window() || message->message < WM_KEYFIRST || message->message > WM_KEYLAST) return S_FALSE;
  const ComPtr keepAlive(this);
  if (!IsFrameKey(*message)) return IsDialogMessageA(Window(), message) ? S_OK : S_FALSE;
  const ComPtr<IPropertyPageSite> site = m_site;
  return site && site->TranslateAccelerator(message) == S_OK ? S_OK : S_FALSE;
}

Dialog::Handled PropertyPage::ProcessWindowMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  const Handled result = Dialog::ProcessWindowMessage(message, wParam, lParam);
  if (message == WM_INITDIALOG) Load();
  return result;
}

void PropertyPage::OnCommand(UINT code, UINT id) {
  if (m_isLoading || !IsChange(code, GetItem(id))) return;
  const ComPtr keepAlive(this);
  SetDirty(true);
  OnItemChanged(id);
}

void PropertyPage::Load() {
  m_isLoading = true;
  const ScopeExit done([&] { m_isLoading = false; });
  if (!m_objects.empty()) LoadFrom(*ComPtr(m_objects.front()));
  SetDirty(false);
}

void PropertyPage::SetDirty(bool isDirty) {
  if (std::exchange(m_isDirty, isDirty) == isDirty) return;
  if (const auto site = m_site) site->OnStatusChange(isDirty ? PROPPAGESTATUS_DIRTY : PROPPAGESTATUS_CLEAN);
}
