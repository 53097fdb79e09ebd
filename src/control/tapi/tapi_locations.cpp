// Dialling locations, countries, and the numbers that follow from them.
#include <algorithm>

#include "control/tapi/tapi_app.h"
#include "control/tapi/tapi_block.h"
#include "platform/format.h"

namespace {

constexpr DWORD kDefaultCountry = 1;

template <class Condition>
std::optional<DialingLocation> FindLocation(std::optional<std::vector<DialingLocation>> locations,
                                            Condition condition) {
  if (!locations) return {};
  const auto found = std::ranges::find_if(*locations, condition);
  if (found == locations->end()) return {};
  return std::move(*found);
}

auto IsNamed(const std::string& name) {
  return [&name](const DialingLocation& location) { return lstrcmpiA(location.name.c_str(), name.c_str()) == 0; };
}

}  // namespace

std::optional<std::vector<DialingLocation>> CTapiApp::GetLocationEntries() const {
  using Result = std::optional<std::vector<DialingLocation>>;
  return Attempt(Result(), "GetLocationEntries", [&]() -> Result {
    const TapiBlock<LINETRANSLATECAPS> block(
        [&](LINETRANSLATECAPS* head) { return lineGetTranslateCapsA(m_hLineApp, m_dwAPIVersion, head); });
    if (!block) return {};
    std::vector<DialingLocation> locations;
    for (const auto& entry : block.Entries<LINELOCATIONENTRY>(block->dwLocationListOffset, block->dwNumLocations)) {
      locations.push_back({entry.dwPermanentLocationID,
                           block.Text(entry.dwLocationNameOffset, entry.dwLocationNameSize, kLongestName),
                           entry.dwCountryID, block.Text(entry.dwCityCodeOffset, entry.dwCityCodeSize, kLongestName),
                           entry.dwPermanentLocationID == block->dwCurrentLocationID});
    }
    return locations;
  });
}

DWORD CTapiApp::GetLocationID(const std::string& name) const {
  auto locations = GetLocationEntries();
  if (!locations) return 0;
  const auto location = FindLocation(std::move(locations), IsNamed(name));
  return location ? location->id : kNoLocation;
}

std::string CTapiApp::GetCurrentLocationName() const {
  auto current = FindLocation(GetLocationEntries(), &DialingLocation::isCurrent);
  return current ? std::move(current->name) : "";
}

void CTapiApp::GetCurrentLocationCountryIDAndAreaCode(DWORD& countryId, std::string& areaCode) const {
  auto current = FindLocation(GetLocationEntries(), &DialingLocation::isCurrent);
  countryId = current ? current->countryId : kDefaultCountry;
  areaCode = current ? std::move(current->areaCode) : "";
}

bool CTapiApp::SetCurrentLocation(const std::string& name) const {
  // Not GetLocationID, whose answer for an unreadable list is also a location's identifier.
  const auto location = FindLocation(GetLocationEntries(), IsNamed(name));
  return location && lineSetCurrentLocation(m_hLineApp, location->id) == 0;
}

void CTapiApp::AddCountriesToCombo(HWND combo) const {
  Attempt(false, "AddCountriesToCombo", [&] {
    const TapiBlock<LINECOUNTRYLIST> list(
        [&](LINECOUNTRYLIST* head) { return lineGetCountryA(0, m_dwAPIVersion, head); });
    if (!list) return false;
    for (const auto& country : list.Entries<LINECOUNTRYENTRY>(list->dwCountryListOffset, list->dwNumCountries)) {
      const std::string name = list.Text(country.dwCountryNameOffset, country.dwCountryNameSize);
      const std::string text = Format("%s (%lu)", name.c_str(), country.dwCountryCode).substr(0, kLongestName);
      const LRESULT index = SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
      if (index >= 0) SendMessageA(combo, CB_SETITEMDATA, index, country.dwCountryID);
    }
    return true;
  });
}

std::string CTapiApp::TranslatePhoneNumber(DWORD device, const std::string& number) const {
  return Attempt(std::string(), "TranslatePhoneNumber", [&] {
    const DWORD version = NegotiateAPIVersion(device);
    const TapiBlock<LINETRANSLATEOUTPUT> output([&](LINETRANSLATEOUTPUT* head) {
      return lineTranslateAddressA(m_hLineApp, device, version, number.c_str(), 0, 0, head);
    });
    return output ? output.Text(output->dwDialableStringOffset, output->dwDialableStringSize) : "";
  });
}
