// A page of a container's property frame.
#pragma once

#include <windows.h>

#include <ocidl.h>

#include <vector>

#include "com/dialog.h"
#include "com/object.h"

class PropertyPage : public ComObject<IPropertyPage>, protected Dialog {
 public:
  struct Description {
    const char* className;  // for the debugger's output
    // Ids in the library's resources:
    int dialog;
    int title;
    int helpFile;
    int docString;
  };

  STDMETHODIMP SetPageSite(IPropertyPageSite* site) override;
  STDMETHODIMP Activate(HWND parent, const RECT* bounds, BOOL isModal) override;
  STDMETHODIMP Deactivate() override;
  STDMETHODIMP GetPageInfo(PROPPAGEINFO* result) override;
  STDMETHODIMP SetObjects(ULONG count, IUnknown** objects) override;
  STDMETHODIMP Show(UINT command) override;
  STDMETHODIMP Move(const RECT* bounds) override;
  STDMETHODIMP IsPageDirty() override { return m_isDirty ? S_OK : S_FALSE; }
  STDMETHODIMP Apply() override;
  // Leaves it to the frame, which has the help file's name from GetPageInfo.
  STDMETHODIMP Help(LPCOLESTR) override { return E_NOTIMPL; }
  STDMETHODIMP TranslateAccelerator(MSG* message) override;

 protected:
  explicit PropertyPage(const Description& description) : Dialog(description.dialog), m_description(description) {}

  // What does not depend on the objects: once for each dialog, before anything is loaded into it.
  void OnInitDialog() override {}
  // From the first of the frame's objects.
  virtual void LoadFrom(IUnknown& /*object*/) {}
  // To each of them.
  virtual void ApplyTo(IUnknown& /*object*/) {}
  // The user has changed an item, and the page is dirty already.
  virtual void OnItemChanged(int /*id*/) {}

 private:
  void* FindInterface(REFIID iid) override { return FindAmong<IPropertyPage>(this, iid); }
  Handled ProcessWindowMessage(UINT message, WPARAM wParam, LPARAM lParam) final;
  void OnCommand(UINT code, UINT id) final;
  void Load();
  void SetDirty(bool isDirty);

  const Description m_description;
  ComPtr<IPropertyPageSite> m_site;
  std::vector<ComPtr<IUnknown>> m_objects;
  bool m_isDirty = false;
  bool m_isLoading = false;  // edit boxes report a text that the page has set as they do a typed one
};

// A page that edits its objects through one interface, and skips those without it.
template <class Interface>
class PropertyPageOf : public PropertyPage {
 protected:
  using PropertyPage::PropertyPage;

  virtual void Read(Interface& object) = 0;
  virtual void Write(Interface& object) = 0;

 private:
  void LoadFrom(IUnknown& object) final {
    if (const auto edited = Query<Interface>(&object)) Read(*edited);
  }
  void ApplyTo(IUnknown& object) final {
    if (const auto edited = Query<Interface>(&object)) Write(*edited);
  }
};
