/*
 * Writes or removes keys under HKEY_CLASSES_ROOT as a text script describes them. The whole script
 * is parsed into a tree of ScriptKey first, so a malformed one fails before the registry is
 * touched. Write and Remove then walk that same tree: a parent is created before its subkeys, and
 * visited for deletion after them. Errors are thrown on the way, and ComBoundary turns them into
 * the returned HRESULT.
 */
#include "com/registrar.h"

#include <memory>
#include <string>
#include <vector>

#include "com/boundary.h"
#include "platform/module.h"
#include "platform/text.h"

namespace {

// The root that ParseScript returns has no name and only holds the top keys. It is never opened
// itself.
struct ScriptKey {
  enum class Removal { kWhenEmpty, kForced, kNever };

  std::wstring name;
  Removal removal = Removal::kWhenEmpty;
  std::vector<std::pair<std::wstring, std::wstring>> values;  // the default value's name is empty
  std::vector<ScriptKey> subkeys;
};

// Recursive descent over a view: the script must outlive the parser, while the resulting tree owns
// its strings. `HKCR { A = s 'B' { val C = s 'D' } }` gives a key A with the default value B and a
// value C that holds D.
class Parser {
 public:
  explicit Parser(std::wstring_view script) : m_rest(script) {}

  ScriptKey ParseScript() {
    ScriptKey root;
    Expect(L"HKCR");
    Expect(L"{");
    ParseContents(root);
    if (!Peek().empty()) Fail();
    return root;
  }

 private:
  [[noreturn]] static void Fail() { throw ComError(DISP_E_EXCEPTION); }

  // A word, or a text with its quotes. Empty at the end.
  std::wstring_view Peek() {
    // Drops leading space but leaves the token in place. Only space ends a word, so braces and
    // equals signs must stand apart: `A{` is a single word.
    constexpr wchar_t kSpace[] = L" \t\r\n";
    m_rest.remove_prefix(std::min(m_rest.find_first_not_of(kSpace), m_rest.size()));
    if (!m_rest.starts_with(L'\'')) return m_rest.substr(0, m_rest.find_first_of(kSpace));
    const size_t end = m_rest.find(L'\'', 1);
    if (end == std::wstring_view::npos) Fail();
    return m_rest.substr(0, end + 1);
  }

  bool Accept(std::wstring_view word) {
    // A quoted token still has its quotes here, so '}' or 'val' in quotes is never taken for
    // syntax.
    if (Peek() != word) return false;
    m_rest.remove_prefix(word.size());
    return true;
  }

  void Expect(std::wstring_view word) {
    if (!Accept(word)) Fail();
  }

  // Never empty as a name, which would stand for the parent key itself.
  std::wstring TakeName() {
    std::wstring name = TakeText();
    if (name.empty()) Fail();
    return name;
  }

  std::wstring TakeText() {
    const std::wstring_view token = Peek();
    if (token.empty()) Fail();
    m_rest.remove_prefix(token.size());
    // The token 'ab' is four characters long, of which substr(1, 2) keeps the inner two. A quoted
    // empty text passes as a value; TakeName refuses it.
    return std::wstring(token.starts_with(L'\'') ? token.substr(1, token.size() - 2) : token);
  }

  // The path goes in after parsing, so that a quote in it is only a character.
  std::wstring TakeValue() {
    constexpr std::wstring_view kModule = L"%MODULE%";
    Expect(L"s");
    std::wstring text = TakeText();
    // Only the first occurrence is replaced.
    if (const size_t at = text.find(kModule); at != std::wstring::npos) {
      text.replace(at, kModule.size(), WideModulePath(LibraryInstance()));
    }
    return text;
  }

  void ParseContents(ScriptKey& key) {
    // At the end of the script no brace is accepted and ParseKey fails for want of a name, so a
    // missing brace cannot loop forever.
    while (!Accept(L"}")) {
      if (Accept(L"val")) {
        std::wstring name = TakeName();
        Expect(L"=");
        key.values.emplace_back(std::move(name), TakeValue());
      } else {
        key.subkeys.push_back(ParseKey());
      }
    }
  }

  ScriptKey ParseKey() {
    ScriptKey key;
    if (Accept(L"ForceRemove")) key.removal = ScriptKey::Removal::kForced;
    if (Accept(L"NoRemove")) key.removal = ScriptKey::Removal::kNever;
    key.name = TakeName();
    // RegSetValueExW takes an empty name for the key's default value.
    if (Accept(L"=")) key.values.emplace_back(L"", TakeValue());
    if (Accept(L"{")) ParseContents(key);
    return key;
  }

  std::wstring_view m_rest;
};

struct KeyCloser {
  void operator()(HKEY key) const { RegCloseKey(key); }
};
using UniqueKey = std::unique_ptr<std::remove_pointer_t<HKEY>, KeyCloser>;

void Check(LSTATUS status) { ThrowIfFailed(HRESULT_FROM_WIN32(status)); }

// False when the key was not there.
bool CheckFound(LSTATUS status) {
  if (status == ERROR_FILE_NOT_FOUND) return false;
  Check(status);
  return true;
}

// A missing tree is no error, as on a first registration.
void DeleteTree(HKEY parent, const ScriptKey& key) { CheckFound(RegDeleteTreeW(parent, key.name.c_str())); }

void Write(HKEY parent, const ScriptKey& key) {
  // Clears the old key first, so that no values or subkeys outside the script survive in it.
  if (key.removal == ScriptKey::Removal::kForced) DeleteTree(parent, key);
  HKEY handle = nullptr;
  Check(RegCreateKeyExW(parent, key.name.c_str(), 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &handle, nullptr));
  const UniqueKey owner(handle);
  for (const auto& [name, text] : key.values) {
    const auto* data = reinterpret_cast<const BYTE*>(text.c_str());
    // The size is in bytes and counts the terminating null: `abc` takes 8.
    Check(RegSetValueExW(handle, name.c_str(), 0, REG_SZ, data, (text.size() + 1) * sizeof(wchar_t)));
  }
  for (const ScriptKey& subkey : key.subkeys) Write(handle, subkey);
}

// A key under which somebody else has put one of theirs stays, unless its removal is forced.
void Remove(HKEY parent, const ScriptKey& key) {
  if (key.removal == ScriptKey::Removal::kForced) return DeleteTree(parent, key);
  HKEY handle = nullptr;
  if (!CheckFound(RegOpenKeyExW(parent, key.name.c_str(), 0, KEY_READ | KEY_WRITE, &handle))) return;
  const UniqueKey owner(handle);
  // Subkeys go first, since RegDeleteKeyW refuses a key that still has any. This also runs for a
  // kNever key, which itself stays.
  for (const ScriptKey& subkey : key.subkeys) Remove(handle, subkey);
  if (key.removal == ScriptKey::Removal::kNever) return;
  wchar_t first[MAX_PATH];
  // Looks for subkeys only; values do not keep the key.
  if (RegEnumKeyW(handle, 0, first, MAX_PATH) == ERROR_NO_MORE_ITEMS) Check(RegDeleteKeyW(parent, key.name.c_str()));
}

}  // namespace

HRESULT RunRegistrationScript(std::string_view script, Registration mode) {
  return ComBoundary([&] {
    // The converted text is a temporary that lives until the end of this statement, long enough
    // for the parser's view of it.
    const ScriptKey root = Parser(ToWide(script)).ParseScript();
    const auto run = mode == Registration::kRegister ? Write : Remove;
    for (const ScriptKey& key : root.subkeys) run(HKEY_CLASSES_ROOT, key);
  });
}

HRESULT RunRegistrationResource(int id, Registration mode) {
  const HINSTANCE library = LibraryInstance();
  const HRSRC resource = FindResourceA(library, MAKEINTRESOURCEA(id), "REGISTRY");
  const void* script = resource ? LockResource(LoadResource(library, resource)) : nullptr;
  if (!script) return LastErrorResult();
  // The resource is passed with its size, as nothing here relies on a terminating null.
  return RunRegistrationScript({static_cast<const char*>(script), SizeofResource(library, resource)}, mode);
}
