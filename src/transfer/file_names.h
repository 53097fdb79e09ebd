// The rules for the names of transferred files.
#pragma once

#include <string>
#include <string_view>

// Whether a name from the far side stays below the folder that it is joined with and names no device. Sub-folders are
// divided by "/". The empty name is safe: it is replaced.
bool IsSafeSenderName(std::string_view name);

// A name that is empty or holds a backslash stays as it is.
std::string MakeTransferPath(std::string_view folder, std::string_view name);

// Keeps what follows the last backslash or, without one, the last colon.
void xfStripPath(std::string& name);
