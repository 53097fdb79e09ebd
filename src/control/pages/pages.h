// The control's property pages. They know it only through IKelComm.
#pragma once

#include <initializer_list>

#include "com/property_page.h"
#include "portwright_control.h"

// What the pages that edit have in common: items that stand for one property each.
class ControlPage : public PropertyPageOf<IKelComm> {
 public:
  template <class Value>
  using Getter = HRESULT (STDMETHODCALLTYPE IKelComm::*)(Value*);

  struct CheckBox {
    int id;
    Getter<VARIANT_BOOL> get;
    HRESULT (STDMETHODCALLTYPE IKelComm::*put)(VARIANT_BOOL);
  };

 protected:
  using PropertyPageOf::PropertyPageOf;

  // Zero when the control does not answer.
  template <class Value>
  static Value ValueOf(IKelComm& control, Getter<Value> get) {
    Value value{};
    (control.*get)(&value);
    return value;
  }
  static std::string TextOf(IKelComm& control, Getter<BSTR> get);

  void ReadCheckBoxes(IKelComm& control, std::initializer_list<CheckBox> boxes) const;
  void WriteCheckBoxes(IKelComm& control, std::initializer_list<CheckBox> boxes) const;
};

class CPropCommunications final : public ControlPage {
 public:
  CPropCommunications();

 private:
  void OnInitDialog() override;
  void Read(IKelComm& control) override;
  void Write(IKelComm& control) override;
  void OnItemChanged(int id) override;

  void ReadPort(IKelComm& control) const;
  void ReadSettings(IKelComm& control) const;
  std::string ChosenSettings() const;
  std::string ChosenReplacement() const;
  void UpdateParityReplace() const;
  void UpdateReceiveThreshold() const;
};

class CPropTracely final : public ControlPage {
 public:
  CPropTracely();

 private:
  void Read(IKelComm& control) override;
  void Write(IKelComm& control) override;
  void OnItemChanged(int id) override;

  void UpdateControls() const;
};

class CPropTerminal final : public ControlPage {
 public:
  CPropTerminal();

 private:
  void Read(IKelComm& control) override;
  void Write(IKelComm& control) override;
};

class CPropAbout final : public PropertyPage {
 public:
  CPropAbout();

 private:
  void OnInitDialog() override;
};
