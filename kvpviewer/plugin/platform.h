// The two operating-system services the plug-in uses outside the host: the
// system message box for an invalid package and directory creation.
#pragma once

#include <string>

namespace varn::kvp {

// Windows: a message box without owner window and with the error icon.
// Elsewhere the text goes to standard error as "caption: text".
void showSystemError(const char* text, const char* caption);

// Creates one directory; false when that fails, also when it already exists.
bool createNewDirectory(const std::string& path);

}  // namespace varn::kvp
