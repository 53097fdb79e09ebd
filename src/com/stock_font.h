// A control's Font property.
#pragma once

#include <windows.h>

#include <olectl.h>

#include <functional>

#include "com/com_ptr.h"

class StockFont {
 public:
  // `onChange` runs when the font has been replaced or one of its attributes set, while the old handle is still valid.
  explicit StockFont(std::function<void()> onChange);
  StockFont(const StockFont&) = delete;
  StockFont& operator=(const StockFont&) = delete;
  ~StockFont();

  // The first font, which does not count as a change.
  HRESULT Create(FONTDESC description);

  HRESULT Get(IFontDisp** result) const;
  // Keeps a copy. Null leaves the control without a font.
  HRESULT Put(IFontDisp* font);
  // Shares the caller's object.
  HRESULT PutRef(IFontDisp* font);

  // Null without a font.
  HFONT Handle();

 private:
  class Watcher;

  void Adopt(ComPtr<IFont> font);
  HRESULT Replace(ComPtr<IFont> font);
  void Changed();
  void Disconnect();

  const std::function<void()> m_onChange;
  ComPtr<IFont> m_font;
  ComPtr<IConnectionPoint> m_changes;
  DWORD m_cookie = 0;
  // A private copy. The handle of the font itself dies as soon as a host sets an attribute.
  ComPtr<IFont> m_realised;
};
