// Devices, locations and countries.
#include <algorithm>
#include <cstdio>

#include "rig/telephony/provider.h"

namespace {

LineDevice& FindConfigurable(DWORD device, LPCSTR deviceClass) {
  // The class is "comm" here, whereas lineGetID takes "comm/datamodem". Case does not matter.
  Require(lstrcmpiA(deviceClass, "comm") == 0, LINEERR_INVALDEVICECLASS);
  // A voice-only device gives the same error as a wrong class, but without a complaint.
  FailUnless(FindDevice(device).mediaModes & LINEMEDIAMODE_DATAMODEM, LINEERR_INVALDEVICECLASS);
  return FindDevice(device);
}

// Of a canonical number, "+44 (20) 7946 0000", as much is dialled as differs from the current location.
std::string Dialable(const std::string& number) {
  const auto here = std::ranges::find(provider.locations, provider.currentLocation, &Location::id);
  // Happens when the test sets a currentLocation that is not in the list.
  FailUnless(here != provider.locations.end(), LINEERR_INIFILECORRUPT);
  // Any other number is dialled as it stands, without the outside line: "123" becomes "T123".
  if (!number.starts_with('+')) return "T" + number;
  DWORD country = 0;
  char area[10] = "";
  int subscriber = 0;
  // %n is stored only if all before it has matched, so 0 means that the number is not canonical.
  // "+44 (20) 7946 0000" gives country 44, area "20" and subscriber 9, the index of the first 7.
  // Nine digits and the zero fill area; a longer area code does not match.
  std::sscanf(number.c_str(), "+%lu (%9[0-9]) %n", &country, area, &subscriber);
  FailUnless(subscriber != 0, LINEERR_INVALADDRESS);

  // Compares dialling codes, not ids: the United States and Canada, ids 1 and 107, share code 1,
  // so a call between them is not abroad. The location's countryId has to be among
  // provider.countries.
  const bool isAbroad = country != std::ranges::find(provider.countries, here->countryId, &Country::id)->code;
  std::string dialable = "T" + here->outsideLine;
  if (isAbroad) dialable += "00" + std::to_string(country);
  // From Office, "+44 (20) 7946 0000" becomes "T9,7946 0000". From Home, it becomes "T0044207946
  // 0000": abroad, the area is dialled even if it equals the local one.
  if (isAbroad || area != here->areaCode) dialable += area;
  return dialable + number.substr(subscriber);
}

}  // namespace

LONG WINAPI lineNegotiateAPIVersion(HLINEAPP application, DWORD device, DWORD lowest, DWORD highest, DWORD* version,
                                    LINEEXTENSIONID* extension) {
  return Serve("lineNegotiateAPIVersion", [&] {
    FindApplication(application);
    FindDevice(device);
    Require(version && extension, LINEERR_INVALPOINTER);
    Require(lowest <= highest, LINEERR_INCOMPATIBLEAPIVERSION);
    *version = std::min<DWORD>(highest, TAPI_CURRENT_VERSION);
    return 0;
  });
}

LONG WINAPI lineGetDevCapsA(HLINEAPP application, DWORD id, DWORD version, DWORD, LINEDEVCAPS* capabilities) {
  return Serve("lineGetDevCaps", [&] {
    FindApplication(application);
    RequireVersion(version);
    const LineDevice& device = FindDevice(id);
    Answer<LINEDEVCAPS> answer;
    answer.head.dwMediaModes = device.mediaModes;
    answer.head.dwMaxRate = device.maximumRate;
    // Offsets count from the start of the structure. "Modem provider" takes 15 bytes with its zero
    // and is padded to 16, so the name starts at sizeof(LINEDEVCAPS) + 16.
    answer.AddText(device.providerInfo, answer.head.dwProviderInfoOffset, answer.head.dwProviderInfoSize);
    answer.AddText(device.name, answer.head.dwLineNameOffset, answer.head.dwLineNameSize);
    return answer.CopyTo(capabilities);
  });
}

LONG WINAPI lineGetDevConfigA(DWORD device, VARSTRING* config, LPCSTR deviceClass) {
  return Serve("lineGetDevConfig", [&] {
    Answer<VARSTRING> answer;
    answer.head.dwStringFormat = STRINGFORMAT_BINARY;
    // Add rather than AddText, as the configuration is binary: its size is exact, with no zero
    // added. "abc" has size 3, though its padding makes the needed size grow by 4.
    answer.Add(FindConfigurable(device, deviceClass).config, answer.head.dwStringOffset, answer.head.dwStringSize);
    return answer.CopyTo(config);
  });
}

LONG WINAPI lineSetDevConfigA(DWORD device, void* const config, DWORD size, LPCSTR deviceClass) {
  return Serve("lineSetDevConfig", [&] {
    Require(config && size != 0, LINEERR_INVALPOINTER);
    // Taken by size, so zeros inside are kept. lineGetDevConfig returns it from now on, until
    // Reset.
    FindConfigurable(device, deviceClass).config.assign(static_cast<const char*>(config), size);
    return 0;
  });
}

LONG WINAPI lineConfigDialogA(DWORD device, HWND owner, LPCSTR deviceClass) {
  return Serve("lineConfigDialog", [&] {
    // Called for its checks alone. No dialog appears; the request is recorded for the test.
    FindConfigurable(device, deviceClass);
    Require(!owner || IsWindow(owner), LINEERR_INVALPARAM);
    provider.configDialogs.emplace_back(device, owner);
    return 0;
  });
}

LONG WINAPI lineTranslateAddressA(HLINEAPP application, DWORD device, DWORD version, LPCSTR number, DWORD, DWORD,
                                  LINETRANSLATEOUTPUT* output) {
  return Serve("lineTranslateAddress", [&] {
    FindApplication(application);
    FindDevice(device);
    RequireVersion(version);
    Answer<LINETRANSLATEOUTPUT> answer;
    // The number is shown as it was given; only the dialable string depends on the current
    // location.
    answer.AddText(number, answer.head.dwDisplayableStringOffset, answer.head.dwDisplayableStringSize);
    answer.AddText(Dialable(number), answer.head.dwDialableStringOffset, answer.head.dwDialableStringSize);
    return answer.CopyTo(output);
  });
}

LONG WINAPI lineGetTranslateCapsA(HLINEAPP application, DWORD version, LINETRANSLATECAPS* capabilities) {
  return Serve("lineGetTranslateCaps", [&] {
    FindApplication(application);
    // Newer versions are accepted here than by lineOpen, which stops at TAPI_CURRENT_VERSION.
    RequireVersion(version, kHighestVersion);
    Answer<LINETRANSLATECAPS> answer;
    std::vector<LINELOCATIONENTRY> entries;
    for (const Location& location : provider.locations) {
      LINELOCATIONENTRY& entry = entries.emplace_back();
      entry.dwPermanentLocationID = location.id;
      entry.dwCountryID = location.countryId;
      answer.AddText(location.name, entry.dwLocationNameOffset, entry.dwLocationNameSize);
      answer.AddText(location.areaCode, entry.dwCityCodeOffset, entry.dwCityCodeSize);
    }
    answer.head.dwNumLocations = entries.size();
    answer.head.dwCurrentLocationID = provider.currentLocation;
    // The list is added after the strings because AddList copies the entries, whose offsets
    // AddText has to have filled in by then. Those offsets count from the start of the whole
    // structure, not from the entry.
    answer.AddList(entries, answer.head.dwLocationListOffset, answer.head.dwLocationListSize);
    return answer.CopyTo(capabilities);
  });
}

LONG WINAPI lineSetCurrentLocation(HLINEAPP application, DWORD location) {
  return Serve("lineSetCurrentLocation", [&] {
    FindApplication(application);
    // An unknown id is refused as a broken rule, so Dialable finds the location that is set here.
    Require(std::ranges::count(provider.locations, location, &Location::id) != 0, LINEERR_INVALLOCATION);
    provider.currentLocation = location;
    return 0;
  });
}

LONG WINAPI lineGetCountryA(DWORD wanted, DWORD version, LINECOUNTRYLIST* list) {
  return Serve("lineGetCountry", [&] {
    RequireVersion(version, kHighestVersion);
    Answer<LINECOUNTRYLIST> answer;
    std::vector<LINECOUNTRYENTRY> entries;
    for (const Country& country : provider.countries) {
      // 0 asks for all countries. An id that is not listed still succeeds, with dwNumCountries 0.
      if (wanted != 0 && wanted != country.id) continue;
      LINECOUNTRYENTRY& entry = entries.emplace_back();
      entry.dwCountryID = country.id;
      entry.dwCountryCode = country.code;
      answer.AddText(country.name, entry.dwCountryNameOffset, entry.dwCountryNameSize);
    }
    answer.head.dwNumCountries = entries.size();
    answer.AddList(entries, answer.head.dwCountryListOffset, answer.head.dwCountryListSize);
    return answer.CopyTo(list);
  });
}
