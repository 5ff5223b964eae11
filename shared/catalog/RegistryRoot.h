// The registry roots that the catalogues name. Portable: the Windows programs turn a root
// into a predefined key, the offline tool into the hive files that hold it.
#pragma once

namespace catalog {

enum class Root { ClassesRoot, CurrentUser, LocalMachine };

// "HKCR", "HKCU", "HKLM".
const char* RootName(Root root);

} // namespace catalog
