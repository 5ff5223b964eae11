/*
 * Wraps one job handle: Create makes a new unnamed job, replacing any earlier one, Assign adds a
 * process to it, and ProcessIds lists the ids of the processes in it. Assign returns false, and
 * ProcessIds returns an empty list, until Create has succeeded.
 */
#include "JobObject.h"

#include <cstdint>

bool JobObject::Create() {
    job_.Reset(CreateJobObjectA(nullptr, nullptr));
    return job_.Valid();
}

bool JobObject::Assign(HANDLE process) {
    return job_ && AssignProcessToJobObject(job_.Get(), process) != FALSE;
}

std::vector<DWORD> JobObject::ProcessIds() const {
    std::vector<DWORD> ids;
    if (!job_) {
        return ids;
    }
    // Room for more processes than a shell session starts; grown when the job says it
    // holds more.
    for (DWORD room = 256; room <= 65536; room *= 4) {
        std::vector<std::uint8_t> buffer(sizeof(JOBOBJECT_BASIC_PROCESS_ID_LIST) +
                                         room * sizeof(ULONG_PTR));
        auto* list = reinterpret_cast<JOBOBJECT_BASIC_PROCESS_ID_LIST*>(buffer.data());
        const BOOL ok = QueryInformationJobObject(job_.Get(), JobObjectBasicProcessIdList, list,
                                                  static_cast<DWORD>(buffer.size()), nullptr);
        // ERROR_MORE_DATA only means the buffer was too small, so the loop tries a larger one; any
        // other error ends the search with nothing.
        if (!ok && GetLastError() != ERROR_MORE_DATA) {
            return ids;
        }
        // The list is used only when it holds every assigned process; otherwise the next, larger
        // buffer is tried.
        if (ok && list->NumberOfProcessIdsInList >= list->NumberOfAssignedProcesses) {
            for (DWORD i = 0; i < list->NumberOfProcessIdsInList; ++i) {
                ids.push_back(static_cast<DWORD>(list->ProcessIdList[i]));
            }
            return ids;
        }
    }
    return ids;
}
