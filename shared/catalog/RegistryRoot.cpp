/*
 * Maps each catalogue root to its short registry name, "" for any value outside the enum.
 */
#include "RegistryRoot.h"

namespace catalog {

const char* RootName(Root root) {
    switch (root) {
    case Root::ClassesRoot:
        return "HKCR";
    case Root::CurrentUser:
        return "HKCU";
    case Root::LocalMachine:
        return "HKLM";
    }
    // Reached only for a value outside the three enumerators, since each case returns.
    return "";
}

} // namespace catalog
