#include "JobObject.h"

bool JobObject::Create() {
    job_.Reset(CreateJobObjectA(nullptr, nullptr));
    if (!job_ || !SetKillOnClose(true)) {
        job_.Reset();
        return false;
    }
    return true;
}

bool JobObject::Assign(HANDLE process) {
    return job_ && AssignProcessToJobObject(job_.Get(), process) != FALSE;
}

bool JobObject::Terminate(UINT exitCode) {
    return job_ && TerminateJobObject(job_.Get(), exitCode) != FALSE;
}

void JobObject::Disarm() {
    if (job_) {
        SetKillOnClose(false);
    }
}

bool JobObject::SetKillOnClose(bool on) {
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = on ? JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE : 0;
    return SetInformationJobObject(job_.Get(), JobObjectExtendedLimitInformation, &limits,
                                   sizeof limits) != FALSE;
}
